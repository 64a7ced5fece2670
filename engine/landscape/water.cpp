/*
 * Lays a flat grid for the sea, cuts it into near and far tiles with the same cutter the ground
 * uses, and bakes a map of water depth over the terrain into the material. The grid and its tiles
 * are made on first use and then kept, while the depth map is made when the object is created.
 * Bounds are padded for the waves, because the stored mesh is flat.
 */
#include "engine/landscape/water.h"

#include <algorithm>
#include <cmath>

#include "engine/landscape/terrain.h"
#include "engine/landscape/terrain_tiles.h"
#include "engine/scene/world.h"

namespace si {

void Water::describe(TypeBuilder<Water>& t) {
    t.inherit<Renderer>();
    t.field("size", &Water::size).about("extent x by z, metres, at the object's height");
    t.field("cells", &Water::cells).about("grid cells along each side (the waves bend at their corners)");
    t.field("terrain", &Water::terrain)
        .about(
            "the island's terrain; gives the depth map the shore's foam is drawn from (none: no shore line)");
    t.field("shore_depth", &Water::shore_depth)
        .about("metres of water the depth map's brightest value stands for");
    t.field("shore_resolution", &Water::shore_resolution).about("pixels along each side of the depth map");
}

namespace {
// Shared by the grid and the tile cutter so that both work with the same count. If they differed,
// the cutter would read the vertex rows at the wrong length.
int grid_cells(int cells) {
    return std::clamp(cells, 1, 512);
}
}  // namespace

// Centred on the origin with every vertex at height zero. Rows run along +z and cells are wound as
// in terrain_mesh, which is the layout terrain_tiles expects.
std::shared_ptr<const Mesh> water_grid(Vec2 size, int cells) {
    cells = grid_cells(cells);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Water";
    const int n = cells + 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float u = float(i) / float(cells), v = float(j) / float(cells);
            mesh->vertices.push_back(
                {Vec3((u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y), Vec3(0, 1, 0), Vec2(u, v)});
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            uint32_t v00 = uint32_t(j * n + i), v10 = v00 + 1, v01 = v00 + uint32_t(n), v11 = v01 + 1;
            mesh->indices.insert(mesh->indices.end(), {v00, v11, v01, v00, v10, v11});
        }
    mesh->recalculate_bounds();
    return mesh;
}

std::shared_ptr<const Mesh> Water::mesh() const {
    if (!mesh_) mesh_ = water_grid(size, cells);
    return mesh_;
}

void Water::on_created() {
    build_shore_map();
}

// Samples the ground once per pixel, using the terrain's and the water's placement at the time of
// the call. Without a terrain the material is left untouched.
void Water::build_shore_map() {
    const Terrain* ground = terrain.get();
    if (!ground) return;
    const int res = std::clamp(shore_resolution, 8, 2048);
    // The map covers the terrain's own rectangle, in world x and z (an unrotated terrain).
    const Bounds b = ground->world_bounds();
    auto map = std::make_shared<PixelTexture>(res, res);
    map->set_name("Shore map of " + object().name());
    const float level = transform().position().y;
    // Kept above zero because each depth is divided by it.
    const float depth_range = std::max(shore_depth, 0.01f);
    for (int y = 0; y < res; ++y)
        for (int x = 0; x < res; ++x) {
            // Samples at pixel centres: with 8 pixels the first lies one sixteenth of the way
            // across. Row 0 is the lowest z.
            Vec3 p(lerp_unclamped(b.min.x, b.max.x, (float(x) + 0.5f) / float(res)), 0.0f,
                   lerp_unclamped(b.min.z, b.max.z, (float(y) + 0.5f) / float(res)));
            float depth = level - ground->height_at(p);
            uint8_t* px = map->pixel(x, y);
            // Red holds the depth as a share of the range. One metre of water with a range of 4
            // gives 64; dry ground has a negative depth and gives 0, and anything deeper than the
            // range stays at 255.
            px[0] = uint8_t(std::lround(std::clamp(depth / depth_range, 0.0f, 1.0f) * 255.0f));
            px[1] = px[2] = 0;
            px[3] = 255;
        }
    shore_ = map;
    Material& m = material();
    m.set_texture("_ShoreTex", std::shared_ptr<const Texture>(shore_));
    // A terrain with no width would make the reciprocals below infinite, so each side is at least
    // a millimetre.
    const Vec2 extent(std::max(b.max.x - b.min.x, 1e-3f), std::max(b.max.z - b.min.z, 1e-3f));
    // Holds the lowest x and z, then one over each side's length, so subtracting the first pair
    // from a world x and z and multiplying by the second gives 0 to 1 across the map.
    m.set_color("_ShoreRect", Color{b.min.x, b.min.z, 1.0f / extent.x, 1.0f / extent.y});
}

namespace {
// 8 x 8 tiles: the sea reaches far past the island, and most of it is out of any one view.
constexpr int kSeaTilesASide = 8;
constexpr int kFarSeaStride = 3;

// Waves rise and fall a little above and below the grid.
Bounds sea_bounds_with_waves(Bounds b) {
    // Stretches the flat box to run from 2 below to 2 above, so a tile at the edge of the view is
    // not culled while a wave still reaches into it. This is in local units, so the object's scale
    // applies to it.
    b.add(b.min - Vec3(0, 2, 0));
    b.add(b.max + Vec3(0, 2, 0));
    return b;
}
}  // namespace

Bounds Water::world_bounds() const {
    return sea_bounds_with_waves(mesh()->bounds()).transformed(transform().local_to_world());
}

const std::vector<std::shared_ptr<const Mesh>>& Water::tiles() const {
    // Fills the full and far lists together. With fewer than 8 cells a side the empty tiles are
    // dropped: 4 cells give 16 tiles, not 64.
    if (tiles_.empty()) {
        TerrainTiles tiles = terrain_tiles(*mesh(), grid_cells(cells), kSeaTilesASide, kFarSeaStride);
        tiles_ = std::move(tiles.full);
        far_tiles_ = std::move(tiles.far);
    }
    return tiles_;
}

int Water::piece_count() const {
    return int(tiles().size());
}

Bounds Water::piece_bounds(int piece) const {
    return sea_bounds_with_waves(tiles()[size_t(piece)]->bounds()).transformed(transform().local_to_world());
}

bool Water::build_piece(int piece, DrawItem& item) const {
    item.kind = DrawKind::Mesh;
    item.mesh = tiles()[size_t(piece)];
    return true;
}

bool Water::build_piece_seen_from(int piece, float distance, DrawItem& item) const {
    // Must come before the far list is read, since it goes through tiles(), which fills that list.
    if (!build_piece(piece, item)) return false;
    if (distance > kFarSeaDistance && size_t(piece) < far_tiles_.size())
        item.mesh = far_tiles_[size_t(piece)];
    return true;
}

bool Water::build_draw(DrawItem& item) const {
    item.kind = DrawKind::Mesh;
    item.mesh = mesh();
    return true;
}

}  // namespace si
