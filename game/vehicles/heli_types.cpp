/*
 * Adds the four helicopter component types to the global type registry, which gives the registry
 * access to the fields each one describes.
 */
#include "game/vehicles/heli_types.h"

#include "engine/scene/fields.h"
#include "game/vehicles/propeller.h"
#include "game/vehicles/simple_heli_controller.h"
#include "game/vehicles/simple_heli_propeller.h"
#include "game/vehicles/vehicle_trace.h"

namespace game {

void register_heli_types() {
    auto& r = si::TypeRegistry::global();
    r.add<simpleHeliController>();
    r.add<simpleHeliPropeller>();
    r.add<Propeller>();
    r.add<VehicleTrace>();
}

}  // namespace game
