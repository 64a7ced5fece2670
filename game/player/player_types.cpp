/*
 * Adds the component types of this folder to the one global type registry, in two groups. Neither
 * function calls the other, so a program that needs both groups must call both. A new component
 * class here needs its own add line in one of them.
 */
#include "game/player/player_types.h"

#include "engine/scene/fields.h"
#include "game/player/camera_rotate.h"
#include "game/player/crouch_checker.h"
#include "game/player/crouch_event.h"
#include "game/player/flash_light.h"
#include "game/player/folllow_camera.h"
#include "game/player/fps_display.h"
#include "game/player/gui_manager.h"
#include "game/player/mini_camera.h"
#include "game/player/play_controls.h"
#include "game/player/player.h"
#include "game/player/player_hide.h"
#include "game/player/post_effects_base.h"
#include "game/player/radar.h"
#include "game/player/smooth_follow.h"
#include "game/player/stone_damage.h"
#include "game/player/stone_hit.h"
#include "game/player/suffocation_timer.h"
#include "game/player/tree_damage.h"
#include "game/player/wall_vision_outline_effect.h"

namespace game {

void register_radar_types() {
    // Bound by reference, so that the types go into the global registry itself.
    auto& r = si::TypeRegistry::global();
    r.add<Radar>();
    r.add<miniCameraScript>();
    r.add<GUIManager>();
}

// Also covers the plain mover, the flashlight, the frame-rate readout and the play controls.
void register_player_types() {
    auto& r = si::TypeRegistry::global();
    r.add<Crouch_Checker>();
    r.add<Player_Hide>();
    r.add<Crouch_Event>();
    r.add<Player>();
    r.add<Suffocation_Timer>();
    r.add<FolllowCamera>();
    r.add<SmoothFollow>();
    r.add<Camera_Rotate>();
    r.add<PostEffectsBase>();
    r.add<WallVisionOutlineEffect>();
    r.add<Stone_Hit>();
    r.add<StoneDamage>();
    r.add<TreeDamage>();
    r.add<flashLight>();
    r.add<FPSDisplay>();
    r.add<PlayControls>();
}

}  // namespace game
