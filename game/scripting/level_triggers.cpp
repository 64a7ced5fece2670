/*
 * Components that react when something enters their volume. Each handler first decides whether the
 * entrant counts, by tag, by object name or not at all, and then raises flags in the state shared
 * through GameManager, switches objects or enables another volume. No handler records that it has
 * fired, so a later matching entry runs the same steps again.
 */
#include "game/scripting/level_triggers.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/level/game_manager.h"
#include "game/level/object_lists.h"

namespace game {

void TriggerSystem::describe(si::TypeBuilder<TriggerSystem>& t) {
    t.field("ObjectsToActivate", &TriggerSystem::ObjectsToActivate)
        .about("switched on by a matching entry (when it neither wins nor loses)");
    t.field("ObjectsToDeactivate", &TriggerSystem::ObjectsToDeactivate)
        .about("switched off by a matching entry (when it neither wins nor loses)");
    t.field("Tag", &TriggerSystem::Tag).about("the tag the entering object must carry");
    t.field("ToDestroy", &TriggerSystem::ToDestroy).about("destroys its own object after a matching entry");
    t.field("WinTrigger", &TriggerSystem::WinTrigger).about("a matching entry completes the level");
    t.field("LooseTrigger", &TriggerSystem::LooseTrigger)
        .about("a matching entry fails the level (when WinTrigger is off)");
    t.field("LooseCondition", &TriggerSystem::LooseCondition)
        .about("the failure cause handed to the level state");
}

void TriggerSystem::on_trigger_enter(si::Collider& other) {
    if (other.object().tag() != Tag) return;
    GameManager::Shared& level = GameManager::shared();
    // The win is tested first: with WinTrigger and LooseTrigger both on, an entry sets
    // Level_Complete and leaves Level_Failed and the cause untouched.
    if (WinTrigger) {
        level.Level_Complete = true;
    } else if (LooseTrigger) {
        // Set before the flag, so that code reacting to Level_Failed finds this cause. An empty
        // LooseCondition is written too and replaces an earlier cause, unlike in TribesTrigger.
        level.LevelFailed_Cause = LooseCondition;
        level.Level_Failed = true;
    } else {
        // The order matters for an object named in both lists: it is switched on here and off by
        // the next call, so it ends up off.
        set_all_active(ObjectsToActivate, true, *this, "ObjectsToActivate", Unset::Fault);
        set_all_active(ObjectsToDeactivate, false, *this, "ObjectsToDeactivate", Unset::Fault);
    }
    // Follows whichever branch ran. It stays last because it gives up the object this component
    // belongs to.
    if (ToDestroy) world().destroy(object());
}

void CruiseTrigger::describe(si::TypeBuilder<CruiseTrigger>& t) {
    t.field("ObjectsToActivate", &CruiseTrigger::ObjectsToActivate)
        .about("switched on whenever the object named Helicopter enters");
    t.field("ObjectsToDeActivate", &CruiseTrigger::ObjectsToDeActivate)
        .about("switched off whenever the object named Helicopter enters");
}

void CruiseTrigger::on_trigger_enter(si::Collider& other) {
    // The whole name must match, not a tag: an object renamed to "Helicopter (1)" no longer sets
    // this off.
    if (other.object().name() != "Helicopter") return;
    set_all_active(ObjectsToActivate, true, *this, "ObjectsToActivate", Unset::Fault);
    set_all_active(ObjectsToDeActivate, false, *this, "ObjectsToDeActivate", Unset::Fault);
}

void TribesTrigger::describe(si::TypeBuilder<TribesTrigger>& t) {
    t.field("LooseCondition", &TribesTrigger::LooseCondition)
        .about("failure cause shown on the failed panel; empty keeps the cause set last");
}

void TribesTrigger::on_trigger_enter(si::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    GameManager::Shared& level = GameManager::shared();
    if (!LooseCondition.empty()) level.LevelFailed_Cause = LooseCondition;  // in place before the flag
    level.Level_Failed = true;
}

void EdgeClimbTriggerActivate::describe(si::TypeBuilder<EdgeClimbTriggerActivate>& t) {
    t.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate)
        .about("the trigger volume switched on by any entry");
}

// The entrant is not examined, so whatever collider comes in enables the volume, and nothing here
// disables it again.
void EdgeClimbTriggerActivate::on_trigger_enter(si::Collider&) {
    if (triggerToActivate)
        triggerToActivate->set_enabled(true);
    else
        si::log_error("{}: triggerToActivate is not set", describe_owner(*this));
}

}  // namespace game
