#pragma once
// The `puzzle` trace event: the puzzle's (or container's) object path, what happened, and at most
// one detail, so a run's trace shows how each close-up went.

#include <string_view>

#include "engine/scene/component.h"

namespace game {

void trace_puzzle(const si::Component& c, std::string_view event);
void trace_puzzle(const si::Component& c, std::string_view event, std::string_view key,
                  std::string_view value);
void trace_puzzle(const si::Component& c, std::string_view event, std::string_view key, double value);

}  // namespace game
