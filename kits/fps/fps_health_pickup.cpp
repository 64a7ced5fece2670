#include "kits/fps/fps_health_pickup.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_player.h"

namespace si {

void FpsHealthPickup::describe(TypeBuilder<FpsHealthPickup>& t) {
    t.field("amount", &FpsHealthPickup::amount).about("health given to the player who touches it");
}

void FpsHealthPickup::on_trigger_enter(Collider& other) {
    offer(other);
}
void FpsHealthPickup::on_trigger_stay(Collider& other) {
    offer(other);
}

void FpsHealthPickup::offer(Collider& other) {
    // Several colliders of one player may touch it in one step: it is used once.
    if (used_) return;
    FpsPlayer* player = other.object().get_component_in_parent<FpsPlayer>();
    if (!player || !player->active_and_enabled() || player->dead() || player->at_full_health()) return;
    used_ = true;
    log_info("{} picks up {}", player->object().path(), object().path());
    player->heal(amount);
    world().destroy(object());
    // Only a counting component takes this; a pick-up without one sends nothing.
    for (auto& c : object().components()) {
        if (c->type().operation("EnemyDead")) {
            object().send_message("EnemyDead");
            break;
        }
    }
}

}  // namespace si
