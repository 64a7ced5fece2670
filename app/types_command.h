#pragma once
// `silent-isle types [--json]`: every registered component type with its fields (name, type,
// default, constraint, one-line description), operations and routines.

namespace si::app {

int run_types(bool json);

}  // namespace si::app
