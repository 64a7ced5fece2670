/*
 * Fills the global type registry with the component types, some added one by one and the rest
 * through one register function per group. A new component type has to be added here or in one of
 * those functions, since nothing here discovers types by itself.
 */
#include "game/game_types.h"

#include "engine/scene/fields.h"
#include "game/ads/ads_types.h"
#include "game/enemies/enemies_types.h"
#include "game/frontend/frontend_types.h"
#include "game/level/fade_.h"
#include "game/level/game_manager.h"
#include "game/level/level_timer_types.h"
#include "game/level/ui_controller.h"
#include "game/player/player_types.h"
#include "game/puzzles/puzzles_types.h"
#include "game/scripting/level_triggers.h"
#include "game/scripting/scripting_types.h"
#include "game/story/story_types.h"
#include "game/vehicles/heli_types.h"
#include "game/vehicles/mover_types.h"
#include "kits/kit_types.h"

namespace game {

void register_game_types() {
    static bool done = false;
    if (done) return;
    // Set before the registering begins, so a second call, even one made from inside a register
    // function, returns at once and no type is added twice.
    done = true;
    si::register_kit_types();
    auto& r = si::TypeRegistry::global();
    r.add<GameManager>();
    r.add<UIController>();
    r.add<ChangeSprite>();
    r.add<Fade_>();
    r.add<Fade_Call>();
    r.add<TriggerSystem>();
    r.add<CruiseTrigger>();
    r.add<TribesTrigger>();
    r.add<EdgeClimbTriggerActivate>();
    register_scripting_types();
    register_radar_types();
    register_player_types();
    register_story_types();
    register_level_timer_types();
    register_mover_types();
    register_enemies_types();
    register_ads_types();
    register_frontend_types();
    register_heli_types();
    register_puzzles_types();
}

}  // namespace game
