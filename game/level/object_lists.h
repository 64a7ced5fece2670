#pragma once
// Switching the scene objects a scripting component was given. The level data may leave some
// references unset: where an unset entry is allowed it is skipped quietly, where it is not it is
// still skipped (nothing crashes) but an error line names the component, its object and the field.

#include <string_view>
#include <vector>

#include "engine/scene/fields.h"

namespace game {

enum class Unset { Allowed, Fault };

// Sets every entry of `list` active (or inactive), in list order.
void set_all_active(const std::vector<si::ObjectRef>& list, bool active, const si::Component& owner,
                    std::string_view field, Unset unset);

// True when `ref` is set; otherwise an error line about `owner`'s `field`.
bool require_set(const si::ObjectRef& ref, const si::Component& owner, std::string_view field);

// "CutSceneFade on \"Intro/Fader\"" for error lines.
std::string describe_owner(const si::Component& owner);

}  // namespace game
