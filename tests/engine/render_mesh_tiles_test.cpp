// Large meshes cut into tiles: no triangle lost, doubled or turned, each in the tile its centre
// lies in; and the ground and the sea drawn tile by tile, a camera drawing only the tiles it sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "engine/landscape/terrain.h"
#include "engine/landscape/water.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_tiles.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

using Triangle = std::array<float, 9>;  // the corners' positions, in winding order

std::vector<Triangle> triangles(const Mesh& m) {
    std::vector<Triangle> out;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        Triangle tri;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                tri[size_t(c * 3 + k)] = m.vertices[m.indices[t + size_t(c)]].position[k];
        out.push_back(tri);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The Plane primitive (10 x 10 cells over 10 x 10 units) with a colour a vertex.
Mesh coloured_plane() {
    Mesh m = *primitive_mesh(PrimitiveType::Plane);
    for (const Vertex& v : m.vertices) m.colors.push_back(Color{v.position.x, v.position.z, 0, 1});
    return m;
}

struct TileCase {
    int tiles;
    size_t expected;  // tiles with a triangle in them
};

class MeshTiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(MeshTiles, KeepEveryTriangleOnceWithItsWindingAndColoursInTheTileOfItsCentre) {
    const Mesh plane = coloured_plane();
    const int n = std::max(GetParam().tiles, 1);
    auto tiles = split_into_tiles(plane, GetParam().tiles);
    ASSERT_EQ(tiles.size(), GetParam().expected);

    std::vector<Triangle> all;
    std::map<std::pair<int, int>, int> owner;  // which tile holds each cell of the plane
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Mesh& t = *tiles[i];
        ASSERT_FALSE(t.indices.empty());
        ASSERT_EQ(t.colors.size(), t.vertices.size());
        for (uint32_t index : t.indices) ASSERT_LT(index, t.vertices.size());
        for (size_t v = 0; v < t.vertices.size(); ++v) {
            EXPECT_EQ(t.colors[v].r, t.vertices[v].position.x) << "a colour went with another vertex";
            EXPECT_EQ(t.colors[v].g, t.vertices[v].position.z);
        }
        for (const Vertex& v : t.vertices) {
            EXPECT_GE(v.position.x, t.bounds().min.x);
            EXPECT_LE(v.position.z, t.bounds().max.z);
        }
        for (const Triangle& tri : triangles(t)) {
            all.push_back(tri);
            const float cx = (tri[0] + tri[3] + tri[6]) / 3, cz = (tri[2] + tri[5] + tri[8]) / 3;
            // The tile square the centre lies in, of n across the plane's 10 units.
            const std::pair<int, int> square{int((cx + 5) / 10 * float(n)), int((cz + 5) / 10 * float(n))};
            auto [it, fresh] = owner.emplace(square, int(i));
            EXPECT_EQ(it->second, int(i)) << "one square of the grid is split over two tiles";
        }
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, triangles(plane)) << "triangles lost, doubled or turned round";
}

INSTANTIATE_TEST_SUITE_P(Render, MeshTiles,
                         ::testing::Values(TileCase{1, 1}, TileCase{0, 1}, TileCase{2, 4}, TileCase{5, 25},
                                           TileCase{10, 100},
                                           // Four tiles a cell: a cell's two triangles fall in two of
                                           // them, and the empty ones are left out.
                                           TileCase{40, 200}));

// The ground and the sea in tiles: a camera low over one corner, looking out of the island,
// draws only some of each, and what it draws is tiles of the whole.
TEST(MeshTiles, TheGroundAndTheSeaAreDrawnOnlyWhereACameraSeesThem) {
    World w;
    SceneObject& ground = w.create_object("Ground");
    auto& terrain = ground.add_component<Terrain>();
    terrain.size = Vec2(200, 200);
    terrain.cells = 60;
    SceneObject& sea = w.create_object("Sea");
    auto& water = sea.add_component<Water>();
    water.size = Vec2(600, 600);
    water.cells = 48;
    SceneObject& eye = w.create_object("Eye");
    eye.transform().set_position(Vec3(90, 5, 90));
    eye.transform().set_rotation(Quat(glm::radians(Vec3(10, 45, 0))));  // out to sea, past the corner
    auto& camera = eye.add_component<Camera>();
    camera.far_clip = 2000;
    test::run_frames(w, 1);

    const CameraPass* pass = w.system<RenderSystem>().last_frame().find_pass("Eye");
    ASSERT_TRUE(pass);
    auto drawn = [&](const SceneObject& o) {
        int n = 0, triangles = 0;
        for (const DrawItem& i : pass->items)
            if (i.object.get() == &o) ++n, triangles += i.mesh->triangle_count();
        return std::pair{n, triangles};
    };
    auto [ground_tiles, ground_triangles] = drawn(ground);
    auto [sea_tiles, sea_triangles] = drawn(sea);
    EXPECT_GT(ground_tiles, 0);
    EXPECT_LT(ground_tiles, terrain.piece_count()) << "the ground behind the camera is drawn";
    EXPECT_LT(ground_triangles, terrain.mesh()->triangle_count());
    EXPECT_GT(sea_tiles, 0);
    EXPECT_LT(sea_tiles, water.piece_count()) << "the sea behind the camera is drawn";
    EXPECT_LT(sea_triangles, water.mesh()->triangle_count());

    // All the tiles together are the whole mesh.
    int all = 0;
    for (int i = 0; i < terrain.piece_count(); ++i) {
        DrawItem item;
        ASSERT_TRUE(terrain.build_piece(i, item));
        all += item.mesh->triangle_count();
    }
    EXPECT_EQ(all, terrain.mesh()->triangle_count());
}

}  // namespace
}  // namespace si
