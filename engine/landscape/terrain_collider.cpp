/*
 * Lends the built surface of the Terrain on the same object to physics, as both triangles and a
 * height grid, and skips the base class's enabling when no Terrain is there.
 */
#include "engine/landscape/terrain_collider.h"

#include "engine/core/log.h"
#include "engine/landscape/terrain.h"

namespace si {

void TerrainCollider::describe(TypeBuilder<TerrainCollider>& t) {
    t.inherit<Collider>();
}

const Terrain* TerrainCollider::terrain() const {
    return object().get_component<Terrain>();
}

ShapeDesc TerrainCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Mesh;
    // Without a Terrain the description stays a mesh with neither triangles nor grid.
    if (const Terrain* t = terrain()) {
        d.triangles = t->collision_triangles();
        d.height_grid = t->collision_grid();
    }
    return d;
}

void TerrainCollider::on_enabled() {
    if (!terrain()) {
        log_error("TerrainCollider on \"{}\": there is no Terrain on this object; it is left out",
                  object().path());
        return;
    }
    Collider::on_enabled();
}

}  // namespace si
