#include "game/enemies/enemies_types.h"

#include "engine/scene/fields.h"
#include "game/enemies/on_enemy_dead.h"

namespace game {

void register_enemies_types() {
    si::TypeRegistry::global().add<OnEnemyDead>();
}

}  // namespace game
