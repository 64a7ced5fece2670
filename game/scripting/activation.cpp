#include "game/scripting/activation.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "game/enemies/on_enemy_dead.h"
#include "game/level/object_lists.h"
#include "game/player/radar.h"

namespace game {

namespace {

// The timed steps start afresh each time they are enabled. Deactivating the object already ends
// the routine; switching only the component off and on again does not, so the old wait is stopped
// here rather than left to run beside the new one.
void restart(si::Component& c, std::string_view routine) {
    c.stop_routine(routine);
    c.start_routine(routine);
}

}  // namespace

// ----- AutoDeactivate -----

void AutoDeactivate::describe(si::TypeBuilder<AutoDeactivate>& t) {
    t.field("Time", &AutoDeactivate::Time).about("seconds after being enabled");
    t.field("ObjectToActivate", &AutoDeactivate::ObjectToActivate)
        .about("switched on when the time is up (may be empty)");
    t.routine("Deactivate", &AutoDeactivate::Deactivate)
        .about("waits Time, switches ObjectToActivate on and its own object off");
}

void AutoDeactivate::on_enabled() {
    restart(*this, "Deactivate");
}

si::Routine AutoDeactivate::Deactivate() {
    co_await si::wait_seconds(Time);
    if (ObjectToActivate) ObjectToActivate->set_active(true);
    object().set_active(false);
}

// ----- AutoObject -----

void AutoObject::describe(si::TypeBuilder<AutoObject>& t) {
    t.field("Time", &AutoObject::Time).about("seconds after being enabled");
    t.field("ObjectToActivate", &AutoObject::ObjectToActivate).about("switched on when the time is up");
    t.field("ObjectToDeActivate", &AutoObject::ObjectToDeActivate).about("switched off when the time is up");
    t.field("Deactivate_This", &AutoObject::Deactivate_This).about("also switches its own object off then");
    t.routine("Deactivate", &AutoObject::Deactivate).about("waits Time, then switches the lists on and off");
}

void AutoObject::on_enabled() {
    restart(*this, "Deactivate");
}

si::Routine AutoObject::Deactivate() {
    co_await si::wait_seconds(Time);
    set_all_active(ObjectToActivate, true, *this, "ObjectToActivate", Unset::Allowed);
    set_all_active(ObjectToDeActivate, false, *this, "ObjectToDeActivate", Unset::Allowed);
    if (Deactivate_This) object().set_active(false);
}

// ----- Destroy_OnEnable -----

void Destroy_OnEnable::describe(si::TypeBuilder<Destroy_OnEnable>& t) {
    t.routine("Wait_To_Disable", &Destroy_OnEnable::Wait_To_Disable)
        .about("waits 3 s, then destroys its own object");
}

void Destroy_OnEnable::on_enabled() {
    restart(*this, "Wait_To_Disable");
}

si::Routine Destroy_OnEnable::Wait_To_Disable() {
    co_await si::wait_seconds(kLifeSeconds);
    world().destroy(object());
}

// ----- Enable_Disable -----

void Enable_Disable::describe(si::TypeBuilder<Enable_Disable>& t) {
    t.field("Activate_On_Enable", &Enable_Disable::Activate_On_Enable)
        .about("switched on when this object is enabled");
    t.field("Deactivate_On_Enable", &Enable_Disable::Deactivate_On_Enable)
        .about("switched off when this object is enabled");
    t.field("Activate_On_Disable", &Enable_Disable::Activate_On_Disable)
        .about("switched on when this object is disabled");
    t.field("Deactivate_On_Disable", &Enable_Disable::Deactivate_On_Disable)
        .about("switched off when this object is disabled");
}

void Enable_Disable::on_enabled() {
    set_all_active(Activate_On_Enable, true, *this, "Activate_On_Enable", Unset::Fault);
    set_all_active(Deactivate_On_Enable, false, *this, "Deactivate_On_Enable", Unset::Fault);
}

void Enable_Disable::on_disabled() {
    set_all_active(Activate_On_Disable, true, *this, "Activate_On_Disable", Unset::Allowed);
    set_all_active(Deactivate_On_Disable, false, *this, "Deactivate_On_Disable", Unset::Allowed);
}

// ----- ObjectActivater -----

void ObjectActivater::describe(si::TypeBuilder<ObjectActivater>& t) {
    t.field("Items", &ObjectActivater::Items).about("switched off when this object is enabled");
    t.field("ObjectToActivate", &ObjectActivater::ObjectToActivate).about("then switched on (may be empty)");
}

void ObjectActivater::on_enabled() {
    set_all_active(Items, false, *this, "Items", Unset::Fault);
    if (ObjectToActivate) ObjectToActivate->set_active(true);
}

// ----- OnDestroy -----

void OnDestroy::on_disabled() {
    // No radar has made its lists yet: nothing to take out (and nothing to create mid-teardown).
    Radar::Shared* radar = world().system_if_present<Radar::Shared>();
    if (!radar) return;
    si::SceneObject* self = &object();
    auto remove_self = [self](std::vector<si::ObjectRef>& list) {
        auto it = std::find_if(list.begin(), list.end(),
                               [self](const si::ObjectRef& r) { return r.get() == self; });
        if (it != list.end()) list.erase(it);
    };
    remove_self(radar->radarObjects);
    remove_self(radar->borderObjects);
}

// ----- SuppliesDiasable -----

void SuppliesDiasable::on_disabled() {
    // Supplies that are still standing when their level goes away were never destroyed: counting
    // them would raise the level's outcome (and its switches) out of the teardown, into whatever
    // scene comes next.
    if (world().unloading_scene()) return;
    if (auto* dead = get_component<OnEnemyDead>()) dead->EnemyDead();
}

// ----- Get_Position -----

void Get_Position::describe(si::TypeBuilder<Get_Position>& t) {
    t.field("Looking", &Get_Position::Looking)
        .about("moved to this object's position when this object is disabled");
}

void Get_Position::on_disabled() {
    // When its own object goes away (destroyed, or its scene unloaded), `Looking` may have gone
    // first in the same teardown: nothing to move then, and no fault of the level data to report.
    if (!Looking && object().destroyed()) return;
    if (require_set(Looking, *this, "Looking")) Looking->transform().set_position(transform().position());
}

// ----- Positions_Offset -----

void Positions_Offset::describe(si::TypeBuilder<Positions_Offset>& t) {
    t.field("Player", &Positions_Offset::Player).about("the player, moved here");
    t.operation("Player_Pos", &Positions_Offset::Player_Pos)
        .about(
            "moves the player to this object's position, then switches this object off (also when enabled)");
}

void Positions_Offset::on_enabled() {
    Player_Pos();
}

void Positions_Offset::Player_Pos() {
    if (require_set(Player, *this, "Player")) Player->transform().set_position(transform().position());
    object().set_active(false);
}

}  // namespace game
