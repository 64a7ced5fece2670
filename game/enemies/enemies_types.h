#pragma once

namespace game {
// Describes the enemies' components (so far the death bookkeeping, OnEnemyDead) to the type registry.
void register_enemies_types();
}  // namespace game
