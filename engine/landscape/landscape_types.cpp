/*
 * Registers six component types with the global type registry in one call; LightFlicker comes from
 * the render headers but is registered here along with the landscape types.
 */
#include "engine/landscape/landscape_types.h"

#include "engine/landscape/prop_renderer.h"
#include "engine/landscape/scatter.h"
#include "engine/landscape/terrain.h"
#include "engine/landscape/terrain_collider.h"
#include "engine/landscape/water.h"
#include "engine/render/light_flicker.h"
#include "engine/scene/type_info.h"

namespace si {

void register_landscape_types() {
    auto& r = TypeRegistry::global();
    r.add<Terrain>();
    r.add<TerrainCollider>();
    r.add<Scatter>();
    r.add<Water>();
    r.add<PropRenderer>();
    r.add<LightFlicker>();
}

}  // namespace si
