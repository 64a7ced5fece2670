/*
 * Turns a height image or generated noise into one set of heights, then derives the drawn mesh,
 * its near and far tiles, the collision triangles and the collision grid from it, so that what is
 * seen and what is solid agree. All of that happens in build(), which the accessors call first, so
 * other components can ask for the ground in any creation order. The results are kept in the
 * object's own space; world queries convert the point on the way in and the answer on the way out.
 * Drawing picks a full or a far tile by distance.
 */
#include "engine/landscape/terrain.h"

#include "engine/core/log.h"
#include "engine/landscape/terrain_tiles.h"
#include "engine/physics/collider.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/world.h"

namespace si {

namespace {
// 6 x 6 tiles: few enough draws, small enough that a camera skips most of an island it does not face.
constexpr int kTerrainTilesASide = 6;
// A far tile samples every third grid line inside: a 25-cell tile becomes 9 x 9 coarse cells.
constexpr int kFarTileStride = 3;
}  // namespace

// The shape and colour fields are members of the two other base classes, so they are bound through
// IslandShape and TerrainColours but appear as plain fields of the terrain.
void Terrain::describe(TypeBuilder<Terrain>& t) {
    t.inherit<Renderer>();
    t.field("size", &Terrain::size).about("extent x by z, metres, centred on the object");
    t.field("cells", &Terrain::cells).about("grid cells along each side");
    t.field("heightmap", &Terrain::heightmap)
        .about(
            "a grey PNG in assets/ (black = low, white = high, top row at +z); empty: generated from noise");
    t.field("low", &Terrain::low).about("height of black in the heightmap, metres");
    t.field("high", &Terrain::high).about("height of white in the heightmap, metres");
    t.field("seed", &IslandShape::seed).about("which noise island");
    t.field("octaves", &IslandShape::octaves).about("noise layers");
    t.field("frequency", &IslandShape::frequency).about("of the broadest noise layer, per metre");
    t.field("hill_height", &IslandShape::hill_height).about("the noise's reach above the shore, metres");
    t.field("shore_height", &IslandShape::shore_height)
        .about("the land's lowest height, where the hills start from, metres");
    t.field("sea_floor", &IslandShape::sea_floor).about("where the island's edge falls to, metres");
    t.field("island_radius", &IslandShape::island_radius).about("metres; 0: no coast, noise all over");
    t.field("coast_width", &IslandShape::coast_width)
        .about("share of the radius over which the land falls to the sea floor");
    t.field("plateau_center", &IslandShape::plateau_center).about("x, z of a level area held flat");
    t.field("plateau_radius", &IslandShape::plateau_radius).about("metres; 0: no flat area");
    t.field("plateau_height", &IslandShape::plateau_height).about("height of the flat area, metres");
    t.field("plateau_blend", &IslandShape::plateau_blend)
        .about("metres over which the flat area meets the hills");
    t.field("sea_level", &TerrainColours::sea_level).about("height of the sea, metres; below it is seabed");
    t.field("sand_height", &TerrainColours::sand_height).about("metres above the sea where grass begins");
    t.field("rock_slope", &TerrainColours::rock_slope).about("steeper ground is rock, degrees");
    t.field("sand_color", &TerrainColours::sand).about("beach colour");
    t.field("grass_color", &TerrainColours::grass).about("colour of level ground above the sand");
    t.field("rock_color", &TerrainColours::rock).about("colour of steep ground");
    t.field("seabed_color", &TerrainColours::seabed).about("colour below the sea");
}

void Terrain::on_created() {
    build();
}

// Runs its body once in the object's life. Fields changed after the first query have no effect on
// the heights, meshes or collision data, since nothing clears built_.
void Terrain::build() const {
    if (built_) return;
    // Set before the work, so a heightmap that fails to load is reported once and not tried again
    // at each query.
    built_ = true;
    if (heightmap.empty()) {
        heights_ = Heightmap::island(*this, cells, size);
    } else {
        std::string error;
        auto file = world().assets().resolve(heightmap, &error);
        if (!file || !Heightmap::from_png(*file, cells, size, low, high, &heights_, &error)) {
            log_error("Terrain on \"{}\": heightmap \"{}\": {}; the ground is flat", object().path(),
                      heightmap, error);
            // Replaces whatever the failed read left behind, so the steps below have a full grid
            // to work on.
            heights_ = Heightmap(cells, size);
        }
    }
    mesh_ = terrain_mesh(heights_, *this, "Terrain " + object().name());
    // The cell count comes from the heights the mesh was made from, because the tiles index its
    // vertices by row length. With 128 cells and 6 tiles the cuts fall at 0, 21, 42, 64, 85, 106
    // and 128, so tiles are 21 or 22 cells wide.
    TerrainTiles tiles = terrain_tiles(*mesh_, heights_.cells(), kTerrainTilesASide, kFarTileStride);
    tiles_ = std::move(tiles.full);
    far_tiles_ = std::move(tiles.far);
    triangles_ = std::make_shared<const std::vector<Vec3>>(terrain_triangles(heights_));
    auto grid = std::make_shared<HeightGrid>();
    // These count cells, not samples; a row of heights holds one more value than this.
    grid->columns = grid->rows = heights_.cells();
    grid->origin = heights_.sample_position(0, 0);
    // Spacing between samples on each axis: 200 metres over 128 cells gives 1.5625 metres.
    grid->cell = heights_.size() / float(heights_.cells());
    grid->heights = heights_.heights();
    grid_ = std::move(grid);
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

std::shared_ptr<const HeightGrid> Terrain::collision_grid() const {
    build();
    return grid_;
}

// Looks up the height at the point's local x and z, then carries that surface point back to world
// space, so the object's position and scale are included. With a tilted terrain the point's own y
// also affects which local x and z are looked up.
float Terrain::height_at(Vec3 world_point) const {
    Vec3 local = transform_point(glm::inverse(transform().local_to_world()), world_point);
    local.y = heights().height(local.x, local.z);
    return transform_point(transform().local_to_world(), local).y;
}

Vec3 Terrain::normal_at(Vec3 world_point) const {
    const Mat4 to_world = transform().local_to_world();
    Vec3 local = transform_point(glm::inverse(to_world), world_point);
    Vec3 n = heights().normal(local.x, local.z);
    // The inverse transpose keeps the normal at right angles to the ground when the scale differs
    // between axes. The object's translation ends up in the fourth component, which the Vec3
    // drops.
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
    // A mesh with no triangles is declined, so nothing is submitted for it.
    return !item.mesh->indices.empty();
}

int Terrain::piece_count() const {
    build();
    return int(tiles_.size());
}

// Does not build by itself: the index must be below piece_count(), and calling that first is what
// fills the tiles. The same holds for build_piece().
Bounds Terrain::piece_bounds(int piece) const {
    return tiles_[size_t(piece)]->bounds().transformed(transform().local_to_world());
}

bool Terrain::build_piece(int piece, DrawItem& item) const {
    item.kind = DrawKind::Mesh;
    item.mesh = tiles_[size_t(piece)];
    return true;
}

bool Terrain::build_piece_seen_from(int piece, float distance, DrawItem& item) const {
    if (!build_piece(piece, item)) return false;
    // Both lists share one order, so the same index names the same ground. A tile at exactly 60
    // metres still gets its full mesh.
    if (distance > kFarTileDistance && size_t(piece) < far_tiles_.size())
        item.mesh = far_tiles_[size_t(piece)];
    return true;
}

}  // namespace si
