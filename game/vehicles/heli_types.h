#pragma once

namespace game {
// Describes the helicopter's component types (flight model, rotors, propellers and its route
// trace) to the type registry.
void register_heli_types();
}  // namespace game
