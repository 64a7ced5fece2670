/*
 * Plays a timed stage change from the first frame on. The stage is first put into its earlier
 * state, then one of three routines brings on the cover, switches the object lists and brings on
 * the uncovering object. The routines differ in their waits and in whether they go through uncover
 * or call switch_lists directly, and each ends by switching off the component's own object.
 */
#include "game/level/fade.h"

#include "engine/core/log.h"
#include "game/level/game_manager.h"
#include "game/level/object_lists.h"

namespace game {

namespace {

constexpr double kStep = 2.0;  // each stage of the fade
constexpr double kLastSceneWait = 5.0;

}  // namespace

void Fade::describe(si::TypeBuilder<Fade>& t) {
    t.field("FadeIn", &Fade::FadeIn).about("the covering object, switched on first");
    t.field("FadeOut", &Fade::FadeOut).about("the uncovering object, switched on once the stage has changed");
    t.field("ObjectsToActivate", &Fade::ObjectsToActivate).about("switched on behind the cover");
    t.field("ObjectsToDeActivate", &Fade::ObjectsToDeActivate).about("switched off behind the cover");
    t.field("Ins", &Fade::Ins).about("the new HUD task line; empty leaves the line alone");
    t.field("IsLastScene", &Fade::IsLastScene).about("runs LastScene instead of Activate");
    t.field("IsCruiseScene", &Fade::IsCruiseScene).about("runs CruiseScene (when IsLastScene is off)");
    t.routine("Activate", &Fade::Activate)
        .about("waits 2 s, covers, switches the lists, uncovers, changes the task: 6 s in all");
    t.routine("LastScene", &Fade::LastScene).about("as Activate, after a longer first wait: 9 s in all");
    t.routine("CruiseScene", &Fade::CruiseScene)
        .about("covers at once, switches the lists and uncovers: 4 s in all");
}

void Fade::on_first_frame() {
    // The stage as it stands before the cover: an object in both lists starts switched on.
    set_all_active(ObjectsToActivate, false, *this, "ObjectsToActivate", Unset::Fault);
    // This call has to stay second, as the later call decides the state of an object that is in
    // both lists.
    set_all_active(ObjectsToDeActivate, true, *this, "ObjectsToDeActivate", Unset::Fault);
    set(FadeIn, false, "FadeIn");
    set(FadeOut, false, "FadeOut");
    if (IsLastScene)
        start_routine("LastScene");
    else if (IsCruiseScene)
        start_routine("CruiseScene");
    else
        start_routine("Activate");
}

// The cover comes on at 2 s, the stage changes at 4 s and the object switches off at 6 s.
si::Routine Fade::Activate() {
    co_await si::wait_seconds(kStep);
    set(FadeIn, true, "FadeIn");
    co_await si::wait_seconds(kStep);
    uncover();
    co_await si::wait_seconds(kStep);
    // Has to be the last step, because deactivating the object also ends the routines running on
    // it.
    object().set_active(false);
}

// The cover comes on at 5 s, the stage changes at 7 s and the object switches off at 9 s.
si::Routine Fade::LastScene() {
    co_await si::wait_seconds(kLastSceneWait);
    set(FadeIn, true, "FadeIn");
    co_await si::wait_seconds(kStep);
    uncover();
    co_await si::wait_seconds(kStep);
    object().set_active(false);
}

si::Routine Fade::CruiseScene() {
    // The cover stays on and the task line is left alone.
    set(FadeIn, true, "FadeIn");
    co_await si::wait_seconds(kStep);
    switch_lists();
    set(FadeOut, true, "FadeOut");
    co_await si::wait_seconds(kStep);
    object().set_active(false);
}

// There is no wait between these steps, so the cover's removal, the list switch and the uncovering
// object all fall in the same frame.
void Fade::uncover() {
    set(FadeIn, false, "FadeIn");
    switch_lists();
    set(FadeOut, true, "FadeOut");
    if (!Ins.empty()) GameManager::Change_Task(Ins);
}

// The off list runs last, so an object in both lists, switched on since the first frame, ends
// switched off.
void Fade::switch_lists() {
    set_all_active(ObjectsToActivate, true, *this, "ObjectsToActivate", Unset::Fault);
    set_all_active(ObjectsToDeActivate, false, *this, "ObjectsToDeActivate", Unset::Fault);
}

// An unset object is logged and skipped, so the rest of the fade still runs to its end.
void Fade::set(const si::ObjectRef& object, bool active, const char* field) {
    if (object)
        object->set_active(active);
    else
        si::log_error("{}: {} is not set; skipped", describe_owner(*this), field);
}

}  // namespace game
