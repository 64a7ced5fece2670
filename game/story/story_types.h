#pragma once

namespace game {
// Describes the story panels and the dialogue backdrop to the type registry.
void register_story_types();
}  // namespace game
