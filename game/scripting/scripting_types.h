#pragma once

namespace game {
// Describes the cut-scene, activation and lifetime steps to the type registry. Safe to call more
// than once.
void register_scripting_types();
}  // namespace game
