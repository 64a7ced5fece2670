#include "game/enemies/ai_give_damage.h"

#include "engine/physics/collider.h"
#include "kits/fps/fps_player.h"

namespace game {

void AI_Give_Damage::describe(si::TypeBuilder<AI_Give_Damage>& t) {
    t.field("Damage_Value", &AI_Give_Damage::Damage_Value).about("health taken from the player per touch");
}

void AI_Give_Damage::on_trigger_enter(si::Collider& other) {
    // No tag test and no cooldown: whatever carries the player component is hurt, once per entry.
    if (auto* player = other.object().get_component<si::FpsPlayer>())
        player->apply_damage(float(Damage_Value), nullptr, false);
}

}  // namespace game
