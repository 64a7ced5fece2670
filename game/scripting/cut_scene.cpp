/*
 * Switches scene objects at set moments of a cut-scene: once after a delay, on an animation event,
 * or between two fade objects. The timed steps run as routines started by name, so the names given
 * in describe and in start_routine must match. Lists are switched on before they are switched off,
 * so an object in both lists ends inactive.
 */
#include "game/scripting/cut_scene.h"

#include "engine/scene/world.h"
#include "game/level/object_lists.h"

namespace game {

// ----- CutSceneActivater -----

void CutSceneActivater::describe(si::TypeBuilder<CutSceneActivater>& t) {
    t.field("Timer", &CutSceneActivater::Timer).about("seconds from the first frame");
    t.field("ObjectToActivate", &CutSceneActivater::ObjectToActivate)
        .about("switched on when the time is up");
    t.routine("Disable", &CutSceneActivater::Disable).about("waits Timer, then switches ObjectToActivate on");
}

void CutSceneActivater::on_first_frame() {
    start_routine("Disable");
}

si::Routine CutSceneActivater::Disable() {
    co_await si::wait_seconds(Timer);
    // The reference is tested only after the wait, so an unset target comes to light when the time
    // is up, not at the start.
    if (require_set(ObjectToActivate, *this, "ObjectToActivate")) ObjectToActivate->set_active(true);
}

// ----- CutSceneAnim -----

void CutSceneAnim::describe(si::TypeBuilder<CutSceneAnim>& t) {
    t.field("ObjectToactivate", &CutSceneAnim::ObjectToactivate)
        .about("switched on when the clip's event calls AnimEnd");
    t.field("ObjectToDeactivate", &CutSceneAnim::ObjectToDeactivate)
        .about("switched off when the clip's event calls AnimEnd");
    t.operation("AnimEnd", &CutSceneAnim::AnimEnd)
        .about("switches the lists on and off (an animation event at the end of a cut-scene)");
}

void CutSceneAnim::AnimEnd() {
    set_all_active(ObjectToactivate, true, *this, "ObjectToactivate", Unset::Fault);
    set_all_active(ObjectToDeactivate, false, *this, "ObjectToDeactivate", Unset::Fault);
}

// ----- CutSceneFade -----

void CutSceneFade::describe(si::TypeBuilder<CutSceneFade>& t) {
    t.field("FadeIn", &CutSceneFade::FadeIn).about("the covering object");
    t.field("FadeOut", &CutSceneFade::FadeOut).about("the uncovering object");
    t.field("ObjectToactivate", &CutSceneFade::ObjectToactivate).about("switched on behind the cover");
    t.field("ObjectToDeactivate", &CutSceneFade::ObjectToDeactivate).about("switched off behind the cover");
    t.routine("Activate", &CutSceneFade::Activate)
        .about("covers, switches the lists behind the cover, uncovers");
}

void CutSceneFade::on_enabled() {
    // A finished run leaves FadeOut on, so both are cleared before the sequence starts again.
    // Unset references are passed over quietly here because Activate checks them with require_set.
    if (FadeIn) FadeIn->set_active(false);
    if (FadeOut) FadeOut->set_active(false);
    // Switching only the component off and on again leaves its object active, so the running
    // sequence would go on beside the new one: every enabling starts from the beginning instead.
    stop_routine("Activate");
    start_routine("Activate");
}

// From enabling, FadeIn shows at 0 s, the switch comes at 2 s and the own object goes off at 4 s.
si::Routine CutSceneFade::Activate() {
    if (require_set(FadeIn, *this, "FadeIn")) FadeIn->set_active(true);
    co_await si::wait_seconds(kFadeSeconds);
    // There is no wait between here and FadeOut coming on, so cover, lists and uncover change in
    // one step.
    if (FadeIn) FadeIn->set_active(false);
    set_all_active(ObjectToactivate, true, *this, "ObjectToactivate", Unset::Fault);
    set_all_active(ObjectToDeactivate, false, *this, "ObjectToDeactivate", Unset::Fault);
    if (require_set(FadeOut, *this, "FadeOut")) FadeOut->set_active(true);
    co_await si::wait_seconds(kFadeSeconds);
    // This must stay last, as deactivating the object ends its routines.
    object().set_active(false);
}

}  // namespace game
