#pragma once

namespace game {
// Describes the enemies' components (vision, knife, state machine, shark bite zone, the NPC pause
// and the death bookkeeping) to the type registry.
void register_enemies_types();
}  // namespace game
