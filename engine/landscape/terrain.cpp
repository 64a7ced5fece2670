#include "engine/landscape/terrain.h"

#include "engine/core/log.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/world.h"

namespace si {

void Terrain::describe(TypeBuilder<Terrain>& t) {
    t.inherit<Renderer>();
    t.field("size", &Terrain::size);
    t.field("cells", &Terrain::cells);
    t.field("heightmap", &Terrain::heightmap);
    t.field("low", &Terrain::low);
    t.field("high", &Terrain::high);
    t.field("seed", &IslandShape::seed);
    t.field("octaves", &IslandShape::octaves);
    t.field("frequency", &IslandShape::frequency);
    t.field("hill_height", &IslandShape::hill_height);
    t.field("shore_height", &IslandShape::shore_height);
    t.field("sea_floor", &IslandShape::sea_floor);
    t.field("island_radius", &IslandShape::island_radius);
    t.field("coast_width", &IslandShape::coast_width);
    t.field("plateau_center", &IslandShape::plateau_center);
    t.field("plateau_radius", &IslandShape::plateau_radius);
    t.field("plateau_height", &IslandShape::plateau_height);
    t.field("plateau_blend", &IslandShape::plateau_blend);
    t.field("sea_level", &TerrainColours::sea_level);
    t.field("sand_height", &TerrainColours::sand_height);
    t.field("rock_slope", &TerrainColours::rock_slope);
    t.field("sand_color", &TerrainColours::sand);
    t.field("grass_color", &TerrainColours::grass);
    t.field("rock_color", &TerrainColours::rock);
    t.field("seabed_color", &TerrainColours::seabed);
}

void Terrain::on_created() {
    build();
}

void Terrain::build() const {
    if (built_) return;
    built_ = true;
    if (heightmap.empty()) {
        heights_ = Heightmap::island(*this, cells, size);
    } else {
        std::string error;
        auto file = world().assets().resolve(heightmap, &error);
        if (!file || !Heightmap::from_png(*file, cells, size, low, high, &heights_, &error)) {
            log_error("Terrain on \"{}\": heightmap \"{}\": {}; the ground is flat", object().path(), heightmap,
                      error);
            heights_ = Heightmap(cells, size);
        }
    }
    mesh_ = terrain_mesh(heights_, *this, "Terrain " + object().name());
    triangles_ = std::make_shared<const std::vector<Vec3>>(terrain_triangles(heights_));
}

const Heightmap& Terrain::heights() const {
    build();
    return heights_;
}

std::shared_ptr<const Mesh> Terrain::mesh() const {
    build();
    return mesh_;
}

std::shared_ptr<const std::vector<Vec3>> Terrain::collision_triangles() const {
    build();
    return triangles_;
}

float Terrain::height_at(Vec3 world_point) const {
    Vec3 local = transform_point(glm::inverse(transform().local_to_world()), world_point);
    local.y = heights().height(local.x, local.z);
    return transform_point(transform().local_to_world(), local).y;
}

Vec3 Terrain::normal_at(Vec3 world_point) const {
    const Mat4 to_world = transform().local_to_world();
    Vec3 local = transform_point(glm::inverse(to_world), world_point);
    Vec3 n = heights().normal(local.x, local.z);
    return glm::normalize(Vec3(glm::transpose(glm::inverse(to_world)) * Vec4(n, 0.0f)));
}

bool Terrain::covers(Vec3 world_point) const {
    Vec3 local = transform_point(glm::inverse(transform().local_to_world()), world_point);
    return heights().contains(local.x, local.z);
}

Bounds Terrain::world_bounds() const {
    return mesh()->bounds().transformed(transform().local_to_world());
}

bool Terrain::build_draw(DrawItem& item) const {
    item.kind = DrawKind::Mesh;
    item.mesh = mesh();
    return !item.mesh->indices.empty();
}

}  // namespace si
