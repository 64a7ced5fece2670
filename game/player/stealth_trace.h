#pragma once
// The player's stealth changes as trace events: "stealth" with `what` ("hidden", "caught") and
// `value`, so a run shows when he hid, came out and was caught.

#include <string_view>

namespace si {
class World;
}

namespace game {

void trace_stealth(si::World& world, std::string_view what, bool value);

}  // namespace game
