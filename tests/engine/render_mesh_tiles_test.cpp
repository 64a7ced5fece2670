// The ground and the sea drawn tile by tile, a camera drawing only the tiles it sees (how the
// tiles are cut is tested with the far copies, landscape_terrain_tiles_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "engine/landscape/terrain.h"
#include "engine/landscape/water.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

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
