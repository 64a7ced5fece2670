/*
 * Passes button presses on to components of the tagged player and keeps the pointer lock in step
 * with the time scale. Player and component are looked up at each press, so nothing goes stale
 * when the player is replaced. on_frame and on_disabled share locked_, the lock state last asked
 * for.
 */
#include "game/player/play_controls.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/light.h"
#include "engine/scene/world.h"
#include "game/player/flash_light.h"
#include "kits/fps/fps_stone_thrower.h"
#include "kits/fps/fps_walker.h"

namespace game {

void PlayControls::describe(si::TypeBuilder<PlayControls>& t) {
    t.field("lock_pointer", &PlayControls::lock_pointer)
        .about("locks the pointer for mouse look while the HUD shows and the game runs");
    t.field("flashlight_button", &PlayControls::flashlight_button)
        .about("shows the child Btn_Flashlight, for levels with a flashlight");
    t.operation("Crouch", &PlayControls::Crouch).about("crouches or stands up the player");
    t.operation("Throw", &PlayControls::Throw).about("throws a stone from the player");
    t.operation("Flashlight", &PlayControls::Flashlight).about("switches the player's flashlight on or off");
}

si::SceneObject* PlayControls::player() const {
    si::SceneObject* p = world().find_with_tag("Player");
    if (!p)
        si::log_warning("PlayControls on \"" + object().path() +
                        "\": no object tagged Player; the button does nothing");
    return p;
}

void PlayControls::Crouch() {
    if (auto* p = player())
        if (auto* w = p->get_component<si::FpsWalker>()) w->ToggleCrouch();
}

// Searches the player's children as well, while Crouch looks only on the player object itself;
// without a thrower the press passes silently.
void PlayControls::Throw() {
    if (auto* p = player())
        if (auto* t = p->get_component_in_children<si::FpsStoneThrower>()) t->Throw();
}

void PlayControls::Flashlight() {
    if (auto* p = player())
        if (auto* f = p->get_component_in_children<flashLight>()) f->Toggle();
}

void PlayControls::on_first_frame() {
    if (auto* b = object().find_child("Btn_Flashlight")) b->set_active(flashlight_button);
}

void PlayControls::on_frame() {
    if (!lock_pointer) return;
    const bool want = world().time().time_scale() > 0;
    // Acts on changes only: a time scale going from 1 to 0 releases the pointer once, and going
    // back to 1 locks it once.
    if (want != locked_) {
        world().input().set_pointer_locked(want);
        locked_ = want;
    }
}

void PlayControls::on_disabled() {
    // Releases only a lock taken here. Clearing locked_ lets on_frame take the lock again after
    // the component is enabled again.
    if (locked_) world().input().set_pointer_locked(false);
    locked_ = false;
}

}  // namespace game
