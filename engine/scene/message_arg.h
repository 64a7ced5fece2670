#pragma once
// What a message sent by name takes, and its argument read from scene data or a script. A UI
// button's bindings and an input script's "send" share these, so that both check alike.

#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/type_info.h"

namespace si {

class SceneObject;

// The argument of the operation, from the first component of the target that publishes it (as an
// operation or as a routine: messages start routines too); nothing when no component has it.
std::optional<ArgKind> message_arg_kind(const SceneObject& target, std::string_view message);

// Reads "arg" (v, null or absent when nullptr) for a message taking `kind`. Returns the fault
// ("\"arg\": the operation \"Go\" takes a whole number, got string"), or "" with `out` set.
// An argument as scene data writes it (an object as its path).
Value arg_value(const Arg& a);

std::string read_message_arg(Arg& out, ArgKind kind, const Value* v, const std::string& message,
                             LoadContext& ctx);

}  // namespace si
