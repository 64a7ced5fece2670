/*
 * Enters eight component types in the global type registry with one call; a further enemy
 * component needs its header included above and an add line of its own in register_enemies_types.
 */
#include "game/enemies/enemies_types.h"

#include "engine/scene/fields.h"
#include "game/enemies/ai_give_damage.h"
#include "game/enemies/ai_transitions.h"
#include "game/enemies/ai_vision.h"
#include "game/enemies/ai_weapon.h"
#include "game/enemies/animal_trigger.h"
#include "game/enemies/enemy_.h"
#include "game/enemies/on_enemy_dead.h"
#include "game/enemies/on_player_seen.h"

namespace game {

void register_enemies_types() {
    auto& r = si::TypeRegistry::global();
    r.add<OnEnemyDead>();
    r.add<AI_Vision>();
    r.add<AI_Weapon>();
    r.add<AI_Give_Damage>();
    r.add<Enemy_>();
    r.add<AI_Transitions>();
    r.add<AnimalTrigger>();
    r.add<OnPlayerSeen>();
}

}  // namespace game
