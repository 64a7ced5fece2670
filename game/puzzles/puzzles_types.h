#pragma once

namespace game {

// Describes the lock and bomb puzzles to the type registry.
void register_puzzles_types();

}  // namespace game
