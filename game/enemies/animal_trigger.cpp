/*
 * Bites a player who stands in the trigger volume and stops the shark's pursuit with each bite.
 * Entering starts the ApplyDamage routine, which bites, waits and starts itself anew; leaving ends
 * that chain and starts SharkMove, which sets the shark moving after a delay. Both paths end in
 * set_move, which alone writes the mover's Move flag here. The mover is found once, on the parent
 * object, in on_first_frame.
 */
#include "game/enemies/animal_trigger.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "game/vehicles/move_towards.h"
#include "kits/fps/fps_player.h"

namespace game {

void AnimalTrigger::describe(si::TypeBuilder<AnimalTrigger>& t) {
    t.operation("GiveDamage", &AnimalTrigger::GiveDamageTo).about("bites the player now");
    t.operation("StopShark", &AnimalTrigger::StopShark).about("stops the shark's chase");
    t.operation("MoveShark", &AnimalTrigger::MoveShark).about("lets the shark chase again");
    t.routine("ApplyDamage", &AnimalTrigger::ApplyDamage)
        .about("bites the player, then again every bite interval while the player stays");
    t.routine("SharkMove", &AnimalTrigger::SharkMove)
        .about("waits, then lets the shark chase again (after the player left the bite zone)");
}

void AnimalTrigger::on_first_frame() {
    si::SceneObject* parent = object().parent();
    Shark.reset(parent ? parent->get_component<MoveTowards>() : nullptr);
    if (!Shark)
        si::log_error(
            "AnimalTrigger on \"{}\": the parent object carries no MoveTowards; bites do not stop a shark",
            object().path());
}

void AnimalTrigger::on_trigger_enter(si::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    start_routine("ApplyDamage", si::Arg(si::ObjectRef(&other.object())));
}

void AnimalTrigger::on_trigger_leave(si::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    stop_routine("ApplyDamage");  // ends the bite chain, a wait in progress included
    start_routine("SharkMove");
}

void AnimalTrigger::GiveDamage(si::FpsPlayer* player) {
    if (player)
        player->apply_damage(kBiteDamage, nullptr, false);
    else
        si::log_warning("AnimalTrigger on \"{}\": the bitten object carries no FpsPlayer; no damage",
                        object().path());
    // Runs even when no FpsPlayer was found, so a bite that does no damage still stops the shark.
    set_move(false);
}

void AnimalTrigger::GiveDamageTo(si::SceneObject* player) {
    GiveDamage(player ? player->get_component<si::FpsPlayer>() : nullptr);
}

void AnimalTrigger::StopShark() {
    set_move(false);
}

void AnimalTrigger::MoveShark() {
    set_move(true);
}

si::Routine AnimalTrigger::ApplyDamage(si::ObjectRef player) {
    GiveDamageTo(player.get());
    co_await si::wait_seconds(kBiteInterval);
    // A fresh routine replaces a loop: with an interval of 5 the bites fall 0, 5 and 10 s after
    // entry. It keeps the name "ApplyDamage", which on_trigger_leave uses to end the chain.
    start_routine("ApplyDamage", si::Arg(player));
}

si::Routine AnimalTrigger::SharkMove() {
    co_await si::wait_seconds(kResumeDelay);
    set_move(true);
}

void AnimalTrigger::set_move(bool move) {
    MoveTowards* shark = Shark.get();
    if (!shark) return;
    // The trace shows the pursuit stop and resume; setting what it already is is no news.
    if (shark->Move != move)
        if (si::Trace* t = world().trace())
            t->event("pursuit", {{"path", shark->object().path()}, {"move", move}});
    // Written last because the trace test above compares against the old value.
    shark->Move = move;
}

}  // namespace game
