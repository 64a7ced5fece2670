#include "game/enemies/enemy_.h"

#include "engine/physics/collider.h"
#include "kits/fps/fps_npc.h"

namespace game {

void Enemy_::describe(si::TypeBuilder<Enemy_>& t) {
    t.required("AI_Enemy", &Enemy_::AI_Enemy)
        .about(
            "the patrolling NPC (FpsNpc) that stands watch when an enemy enters; it needs a mover or body "
            "for the volume to see it");
    t.field("Way", &Enemy_::Way).about("not used by any operation");
    t.routine("Wait", &Enemy_::Wait)
        .about("waits 10 s, sends the NPC back on patrol and switches this object off");
}

void Enemy_::on_trigger_enter(si::Collider& other) {
    if (!other.object().compare_tag("Enemy")) return;
    si::FpsNpc* npc = AI_Enemy.get();
    if (!npc) return;  // the NPC was removed since the level loaded
    npc->walk_on_patrol = false;
    npc->stand_watch = true;
    start_routine("Wait");
}

si::Routine Enemy_::Wait() {
    co_await si::wait_seconds(10);
    if (si::FpsNpc* npc = AI_Enemy.get()) {
        npc->stand_watch = false;
        npc->walk_on_patrol = true;
    }
    // Switching the object off ends the other Wait routines that later entries started.
    object().set_active(false);
}

}  // namespace game
