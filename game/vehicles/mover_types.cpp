/*
 * Adds the two scripted mover types to the global type registry.
 */
#include "game/vehicles/mover_types.h"

#include "engine/scene/fields.h"
#include "game/vehicles/auto_move.h"
#include "game/vehicles/move_towards.h"

namespace game {

void register_mover_types() {
    auto& r = si::TypeRegistry::global();
    r.add<autoMove>();
    r.add<MoveTowards>();
}

}  // namespace game
