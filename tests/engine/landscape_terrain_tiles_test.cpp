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

// A perspective camera takes the far copy of the tiles far from it and the full tile of those
// near; a map camera looking down takes full tiles everywhere.
TEST(TerrainTileCopies, AViewDrawsFarCopiesOnlyOfTilesFarFromIt) {
    World w;
    SceneObject& ground = w.create_object("Ground");
    auto& terrain = ground.add_component<Terrain>();  // 200 m a side
    SceneObject& eye = w.create_object("Eye");
    eye.transform().set_position(Vec3(-95, 15, -95));
    eye.transform().set_rotation(Quat(glm::radians(Vec3(10, 45, 0))));  // across the ground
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

    std::map<std::string, int> full_triangles;
    for (int i = 0; i < terrain.piece_count(); ++i) {
        DrawItem item;
        ASSERT_TRUE(terrain.build_piece(i, item));
        full_triangles[item.mesh->name] = item.mesh->triangle_count();
    }
    const auto& frame = w.system<RenderSystem>().last_frame();
    const CameraPass* pass = frame.find_pass("Eye");
    ASSERT_TRUE(pass);
    int near = 0, far = 0;
    for (const DrawItem& item : pass->items) {
        const float distance = glm::length(
            glm::clamp(eye.transform().position(), item.mesh->bounds().min, item.mesh->bounds().max) -
            eye.transform().position());
        const bool far_copy = full_triangles.count(item.mesh->name) == 0;
        EXPECT_EQ(far_copy, distance > Terrain::kFarTileDistance)
            << item.mesh->name << " at " << distance << " m";
        ++(far_copy ? far : near);
    }
    EXPECT_GT(near, 0);
    EXPECT_GT(far, 0);
    const CameraPass* map_pass = frame.find_pass("Map");
    ASSERT_TRUE(map_pass);
    EXPECT_EQ(int(map_pass->items.size()), terrain.piece_count());
    for (const DrawItem& item : map_pass->items)
        EXPECT_EQ(full_triangles.count(item.mesh->name), 1u) << item.mesh->name;
}

}  // namespace
}  // namespace si
