// The ground's tiles and their far copies: the full tiles together are the ground's mesh, each
// far copy covers its tile's ground with fewer triangles and the same outline (so it meets any
// neighbour without a gap), and a view takes the far copy only for tiles far from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "engine/landscape/terrain.h"
#include "engine/landscape/terrain_mesh.h"
#include "engine/landscape/terrain_tiles.h"
#include "engine/landscape/water.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

// A point's place in the grid, as integers, so that edges compare exactly.
using Key = std::pair<long, long>;
Key key_of(const Vec3& p) {
    return {std::lround(p.x * 64.0f), std::lround(p.z * 64.0f)};
}
using Edge = std::pair<Key, Key>;  // directed, as a triangle walks it

// Twice the area of a triangle seen from above, positive when it winds counter-clockwise in x, z
// (the grid's triangles all do: their normals point up).
float twice_area(const Vec3& a, const Vec3& b, const Vec3& c) {
    return (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
}

struct Shape {
    float area = 0;             // of all its triangles, seen from above
    float smallest = 1e30f;     // the smallest triangle's
    std::multiset<Edge> edges;  // every triangle's edges
    // The edges that only one triangle has: the mesh's outline.
    std::set<Edge> outline() const {
        std::set<Edge> out;
        for (const Edge& e : edges)
            if (edges.count({e.second, e.first}) == 0) out.insert(e);
        return out;
    }
};

Shape shape_of(const Mesh& m) {
    Shape s;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 &a = m.vertices[m.indices[t]].position, &b = m.vertices[m.indices[t + 1]].position,
                   &c = m.vertices[m.indices[t + 2]].position;
        const float twice = twice_area(a, b, c);
        s.area += twice / 2;
        s.smallest = std::min(s.smallest, twice / 2);
        for (auto [p, q] : {std::pair{&a, &b}, std::pair{&b, &c}, std::pair{&c, &a}})
            s.edges.insert({key_of(*p), key_of(*q)});
    }
    return s;
}

struct TileCase {
    int cells, tiles, stride;
};

class TerrainTileCopies : public ::testing::TestWithParam<TileCase> {};

TEST_P(TerrainTileCopies, CoverTheGroundOnceAndFarCopiesKeepTheirTilesOutline) {
    const TileCase c = GetParam();
    IslandShape shape;
    shape.island_radius = 40;
    const Heightmap map = Heightmap::island(shape, c.cells, Vec2(100, 100));
    auto grid = terrain_mesh(map, TerrainColours{}, "Ground");
    const TerrainTiles tiles = terrain_tiles(*grid, c.cells, c.tiles, c.stride);
    ASSERT_EQ(tiles.full.size(), tiles.far.size());
    EXPECT_EQ(int(tiles.full.size()), std::min(c.tiles, c.cells) * std::min(c.tiles, c.cells));

    // The full tiles are the grid's own triangles, each once, wound as the grid winds them.
    std::multiset<std::tuple<Key, Key, Key>> whole, pieces;
    auto add = [](std::multiset<std::tuple<Key, Key, Key>>& to, const Mesh& m) {
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
            to.insert({key_of(m.vertices[m.indices[t]].position),
                       key_of(m.vertices[m.indices[t + 1]].position),
                       key_of(m.vertices[m.indices[t + 2]].position)});
    };
    add(whole, *grid);
    for (const auto& t : tiles.full) add(pieces, *t);
    EXPECT_EQ(pieces, whole);

    for (size_t i = 0; i < tiles.full.size(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const Mesh &full = *tiles.full[i], &far = *tiles.far[i];
        const Shape f = shape_of(full), r = shape_of(far);
        EXPECT_NEAR(r.area, f.area, f.area * 1e-4f) << "the far copy covers other ground";
        EXPECT_GT(r.smallest, 0.0f) << "a far triangle faces down or has no area";
        EXPECT_EQ(r.outline(), f.outline()) << "the far copy's edge differs from its tile's: a gap opens";
        EXPECT_LE(far.triangle_count(), full.triangle_count());
        // Its points are the grid's own, with their normals and colours.
        ASSERT_EQ(far.colors.size(), far.vertices.size());
        for (size_t v = 0; v < far.vertices.size(); ++v) {
            const Vec3 p = far.vertices[v].position;
            const auto same = std::find_if(full.vertices.begin(), full.vertices.end(), [&](const Vertex& w) {
                return w.position == p && w.normal == far.vertices[v].normal;
            });
            ASSERT_NE(same, full.vertices.end()) << "a far point the grid does not have";
            EXPECT_EQ(far.colors[v], full.colors[size_t(same - full.vertices.begin())]);
        }
    }
    if (c.stride == 1) {
        for (size_t i = 0; i < tiles.full.size(); ++i)
            EXPECT_EQ(tiles.far[i]->triangle_count(), tiles.full[i]->triangle_count());
    }
}

INSTANTIATE_TEST_SUITE_P(Landscape, TerrainTileCopies,
                         ::testing::Values(
                             // The demo level's ground: 25-cell tiles.
                             TileCase{150, 6, 3}, TileCase{150, 6, 5},
                             // Tiles of 26 and 27 cells, with a short last coarse cell.
                             TileCase{160, 6, 3},
                             // One tile; a far copy the same as its tile.
                             TileCase{30, 1, 4}, TileCase{24, 4, 1},
                             // Tiles one or two cells across, narrower than a coarse cell.
                             TileCase{10, 6, 5},
                             // More tiles than cells: the empty ones are left out.
                             TileCase{4, 6, 2}));

TEST(TerrainTileCopies, FarCopiesAreMuchLighterOnTheDemoLevelsGround) {
    const Heightmap map = Heightmap::island(IslandShape{}, 150, Vec2(300, 300));
    auto grid = terrain_mesh(map, TerrainColours{}, "Ground");
    const TerrainTiles tiles = terrain_tiles(*grid, 150, 6, 3);
    for (size_t i = 0; i < tiles.full.size(); ++i)
        EXPECT_LT(tiles.far[i]->triangle_count() * 4, tiles.full[i]->triangle_count()) << "tile " << i;
}

// What one pass drew of a tiled renderer: the tiles it took whole and the far copies.
struct Drawn {
    int full = 0, far = 0;
};

// Every tile of `r` in `pass`: a far copy exactly when the camera at `eye` stands farther than
// `far_from` from the tile (the piece's own bounds, as the cameras measure); 0: never.
void check_tiles(const CameraPass& pass, const Renderer& r, Vec3 eye, float far_from, Drawn* d) {
    std::map<std::string, int> piece_of;  // a full tile's mesh name to its piece
    for (int i = 0; i < r.piece_count(); ++i) {
        DrawItem item;
        r.build_piece(i, item);
        piece_of[item.mesh->name] = i;
    }
    for (const DrawItem& item : pass.items) {
        if (item.object.get() != &r.object()) continue;
        std::string name = item.mesh->name;
        const bool far_copy = piece_of.count(name) == 0;
        if (far_copy) name = name.substr(0, name.size() - std::string(" far").size());
        ASSERT_EQ(piece_of.count(name), 1u) << item.mesh->name << " is no tile of " << r.object().name();
        const Bounds b = r.piece_bounds(piece_of[name]);
        const float distance = glm::length(glm::clamp(eye, b.min, b.max) - eye);
        EXPECT_EQ(far_copy, far_from > 0 && distance > far_from)
            << item.mesh->name << " at " << distance << " m";
        ++(far_copy ? d->far : d->full);
    }
}

// A perspective camera takes the far copy of the ground's and the sea's tiles far from it and the
// full tile of those near; a map camera looking down takes full tiles everywhere.
TEST(TerrainTileCopies, AViewDrawsFarCopiesOnlyOfTilesFarFromIt) {
    World w;
    SceneObject& ground = w.create_object("Ground");
    auto& terrain = ground.add_component<Terrain>();  // 200 m a side
    SceneObject& sea = w.create_object("Sea");
    sea.transform().set_position(Vec3(0, -1, 0));
    auto& water = sea.add_component<Water>();  // 1000 m a side
    SceneObject& eye = w.create_object("Eye");
    eye.transform().set_position(Vec3(-95, 15, -95));
    eye.transform().set_rotation(Quat(glm::radians(Vec3(10, 45, 0))));  // across the island
    auto& camera = eye.add_component<Camera>();
    camera.far_clip = 2000;
    SceneObject& map_eye = w.create_object("Map");
    map_eye.transform().set_position(Vec3(0, 200, 0));
    map_eye.transform().set_rotation(Quat(glm::radians(Vec3(90, 0, 0))));
    auto& map_camera = map_eye.add_component<Camera>();
    map_camera.orthographic = true;
    map_camera.orthographic_size = 100;
    map_camera.far_clip = 1000;
    test::run_frames(w, 1);

    const auto& frame = w.system<RenderSystem>().last_frame();
    const CameraPass* pass = frame.find_pass("Eye");
    const CameraPass* map_pass = frame.find_pass("Map");
    ASSERT_TRUE(pass && map_pass);
    const Vec3 at = eye.transform().position();
    for (auto [renderer, far_from] : {std::pair<const Renderer*, float>{&terrain, Terrain::kFarTileDistance},
                                      {&water, Water::kFarSeaDistance}}) {
        SCOPED_TRACE(renderer->object().name());
        Drawn seen, mapped;
        check_tiles(*pass, *renderer, at, far_from, &seen);
        EXPECT_GT(seen.full, 0);
        EXPECT_GT(seen.far, 0);
        check_tiles(*map_pass, *renderer, map_eye.transform().position(), 0, &mapped);
        EXPECT_GT(mapped.full, 0);
    }
}

}  // namespace
}  // namespace si
