#pragma once
// What an input script does to the running game beyond input: send a message by name to an
// object, and write an object's state into the trace. Objects are named by a path from the scene
// root ("Canvas/Btn_Start") or by a name that only one loaded object has.

#include <string>
#include <string_view>

#include "engine/core/value.h"

namespace si {

class World;
class SceneObject;

// The object (active or not); nullptr with the reason in *why (if given) when there is none or the
// name is not unique.
SceneObject* find_script_target(World& world, std::string_view path_or_name, std::string* why);

// Sends `message` with `arg` (nullptr: none) exactly as a UI button's binding does: the argument is
// checked against what the message takes, then every component of the object that has it runs it.
// False with the reason when the object is missing, no component has the message or the argument
// does not suit it; nothing runs then.
bool send_by_name(World& world, std::string_view path_or_name, const std::string& message, const Value* arg,
                  std::string* why);

// The object as the "inspect" trace event shows it: active states, tag, layer, world position,
// rotation (Euler angles), scale, and every component with every described field.
Value inspection(const SceneObject& object);

// Writes the "inspect" trace event; false with the reason when there is no such object.
bool trace_inspection(World& world, std::string_view path_or_name, std::string* why);

}  // namespace si
