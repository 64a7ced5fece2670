#pragma once

namespace game {
// Describes every component type of the game (and below) to the type registry.
void register_game_types();
}  // namespace game
