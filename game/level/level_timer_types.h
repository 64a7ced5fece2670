#pragma once

namespace game {
// Describes the scene-end fade (Fade) and the level timer (Timer) to the type registry.
void register_level_timer_types();
}  // namespace game
