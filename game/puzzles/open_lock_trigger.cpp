/*
 * When the player enters, hands both object lists to the level's fader and starts a timed routine
 * that activates the door's container and then removes the trigger.
 */
#include "game/puzzles/open_lock_trigger.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/level/fade_.h"
#include "game/level/game_manager.h"
#include "game/puzzles/lh_container.h"

namespace game {

void Open_Lock_Trigger::describe(si::TypeBuilder<Open_Lock_Trigger>& t) {
    t.field("ObjectsToActivate", &Open_Lock_Trigger::ObjectsToActivate)
        .about("switched on when the player enters");
    t.field("ObjectsToDeactivate", &Open_Lock_Trigger::ObjectsToDeactivate)
        .about("switched off when the player enters");
    t.required("DoorObj", &Open_Lock_Trigger::DoorObj)
        .about("the lock container activated 2 s after the player enters");
    t.routine("WaitToFade", &Open_Lock_Trigger::WaitToFade)
        .about("waits 2 s, activates DoorObj's container and removes this trigger");
}

void Open_Lock_Trigger::on_trigger_enter(si::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    if (Fade_* fader = GameManager::shared().Fade_Script.get())
        fader->Fade_Func(ObjectsToActivate, ObjectsToDeactivate);
    else
        si::log_warning(
            "Open_Lock_Trigger on \"{}\": the level has no screen fader; the lists are not switched",
            object().path());
    // Started with or without a fader, so a level that lacks one still gets its door activated.
    start_routine("WaitToFade");
}

si::Routine Open_Lock_Trigger::WaitToFade() {
    co_await si::wait_seconds(2);
    // An empty DoorObj skips only the activation; the trigger is removed all the same.
    if (LHContainer* door = DoorObj.get()) door->Activate();
    // Kept last because the routine runs on the object it destroys.
    world().destroy(object());
}

}  // namespace game
