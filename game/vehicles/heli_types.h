#pragma once

namespace game {
// Describes the helicopter's component types (flight model, rotors, propellers, its camera rig
// and trace) to the type registry.
void register_heli_types();
}  // namespace game
