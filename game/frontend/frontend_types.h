#pragma once

namespace game {
// Describes the front end's components (splash, menu, level selection, exit dialog).
void register_frontend_types();
}  // namespace game
