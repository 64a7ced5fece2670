#pragma once

namespace game {
// Describes the scripted movers (autoMove, MoveTowards) to the type registry.
void register_mover_types();
}  // namespace game
