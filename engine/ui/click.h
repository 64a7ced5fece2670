#pragma once
// Pressing a button by name, as an input script or a developer does: no pointer, no hit-testing.

#include <string>
#include <string_view>

namespace si {

class World;

// Clicks the Button on the object named by a path from the scene root ("Canvas/Btn_Start") or by
// a name that only one loaded object has. Returns false, with the reason in *why (if given), when
// the object is missing, the name is not unique, the object is inactive, it has no Button, the
// button is switched off, or it is not interactable; otherwise runs the click and returns true.
bool click_object(World& world, std::string_view path_or_name, std::string* why);

}  // namespace si
