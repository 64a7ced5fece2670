/*
 * Adds the story component classes to the global type registry; a new panel class needs both its
 * header and a line in the function here.
 */
#include "game/story/story_types.h"

#include "engine/scene/fields.h"
#include "game/story/cut_scene_story.h"
#include "game/story/dialogues_panel.h"
#include "game/story/in_game_instructions.h"
#include "game/story/instructions.h"
#include "game/story/start_screen.h"

namespace game {

void register_story_types() {
    auto& r = si::TypeRegistry::global();
    r.add<Instructions>();
    r.add<In_Game_Instructions>();
    r.add<Start_Screen>();
    r.add<CutSceneStory>();
    r.add<Dialogues_Panel>();
}

}  // namespace game
