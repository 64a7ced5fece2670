// Terrain: generated islands and heightmap images, the drawn mesh and its colours, the solid
// surface that rays and the nav mesh meet, and the sea's map of the depth below it.

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/landscape/terrain.h"
#include "engine/landscape/terrain_collider.h"
#include "engine/landscape/water.h"
#include "engine/navigation/nav_mesh_settings.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "support/run_game.h"

namespace si {
namespace {

IslandShape small_island(uint32_t seed) {
    IslandShape s;
    s.seed = seed;
    s.island_radius = 40;
    s.hill_height = 10;
    s.sea_floor = -5;
    return s;
}

template <typename T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

TEST(Terrain, TheSameSeedGivesTheSameIslandByteForByteAndAnotherSeedAnotherOne) {
    const Heightmap a = Heightmap::island(small_island(3), 64, Vec2(100, 100));
    const Heightmap b = Heightmap::island(small_island(3), 64, Vec2(100, 100));
    const Heightmap c = Heightmap::island(small_island(4), 64, Vec2(100, 100));
    EXPECT_TRUE(same_bytes(a.heights(), b.heights()));
    EXPECT_FALSE(same_bytes(a.heights(), c.heights()));

    TerrainColours colours;
    auto ma = terrain_mesh(a, colours, "a"), mb = terrain_mesh(b, colours, "b");
    EXPECT_TRUE(same_bytes(ma->vertices, mb->vertices));
    EXPECT_TRUE(same_bytes(ma->colors, mb->colors));
    EXPECT_TRUE(same_bytes(ma->indices, mb->indices));
}

TEST(Terrain, AnIslandRisesFromTheSeaFloorAtItsEdgeAndHoldsItsPlateauLevel) {
    IslandShape s = small_island(7);
    s.plateau_center = Vec2(10, -5);
    s.plateau_radius = 6;
    s.plateau_height = 2.5f;
    const Heightmap map = Heightmap::island(s, 100, Vec2(100, 100));
    // Beyond the coast: the sea floor all round.
    for (Vec2 edge : {Vec2(-50, 0), Vec2(50, 0), Vec2(0, -50), Vec2(0, 50), Vec2(-49, 49)})
        EXPECT_FLOAT_EQ(map.height(edge.x, edge.y), s.sea_floor) << edge.x << ", " << edge.y;
    // Land in the middle, above the shore.
    float highest = -1e9f;
    for (float h : map.heights()) highest = std::max(highest, h);
    EXPECT_GT(highest, s.shore_height + 2);
    EXPECT_GT(map.height(0, 0), 0);
    // The plateau: flat at its height inside its radius.
    for (Vec2 p : {Vec2(10, -5), Vec2(14, -5), Vec2(10, -1), Vec2(7, -8)})
        EXPECT_NEAR(map.height(p.x, p.y), 2.5f, 1e-4f) << p.x << ", " << p.y;
    // Normals of flat ground point straight up.
    EXPECT_NEAR(map.normal(10, -5).y, 1.0f, 1e-5f);
}

TEST(Terrain, TheMeshFacesUpAndIsColouredSandGrassAndRockByHeightAndSlope) {
    IslandShape s = small_island(2);
    const Heightmap map = Heightmap::island(s, 48, Vec2(100, 100));
    TerrainColours colours;
    auto mesh = terrain_mesh(map, colours, "t");
    ASSERT_EQ(mesh->vertices.size(), size_t(49 * 49));
    ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
    // Mesh convention: the outward normal of (a, b, c) is cross(c - a, b - a).
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
        const Vec3 a = mesh->vertices[mesh->indices[i]].position,
                   b = mesh->vertices[mesh->indices[i + 1]].position,
                   c = mesh->vertices[mesh->indices[i + 2]].position;
        ASSERT_GT(cross(c - a, b - a).y, 0) << "triangle " << i / 3;
    }
    struct Case {
        const char* what;
        float height;
        Vec3 normal;
        Color expected;
    };
    const Case cases[] = {
        {"a beach just above the sea", 0.3f, Vec3(0, 1, 0), colours.sand},
        {"a meadow well above it", 5.0f, Vec3(0, 1, 0), colours.grass},
        {"a cliff", 5.0f, glm::normalize(Vec3(1, 0.4f, 0)), colours.rock},
        {"deep under water", -4.0f, Vec3(0, 1, 0), colours.seabed},
    };
    for (const Case& c : cases) {
        Color got = ground_colour(colours, c.height, c.normal);
        EXPECT_NEAR(got.r, c.expected.r, 1e-4f) << c.what;
        EXPECT_NEAR(got.g, c.expected.g, 1e-4f) << c.what;
        EXPECT_NEAR(got.b, c.expected.b, 1e-4f) << c.what;
    }
}

TEST(Terrain, AGreyImageGivesTheHeightsWithItsTopRowFarthestAlongZ) {
    test::TempFolder dir;
    // 2 x 2 pixels: top row black, white; bottom row black, black.
    const unsigned char px[] = {0, 255, 0, 0};
    std::filesystem::create_directories(dir.path / "textures");
    ASSERT_TRUE(stbi_write_png((dir.path / "textures/hills.png").c_str(), 2, 2, 1, px, 2));
    Heightmap map;
    std::string error;
    ASSERT_TRUE(Heightmap::from_png(dir.path / "textures/hills.png", 8, Vec2(10, 10), -2, 6, &map, &error))
        << error;
    EXPECT_FLOAT_EQ(map.height(5, 5), 6.0f) << "white: far (+z), right (+x)";
    EXPECT_FLOAT_EQ(map.height(-5, 5), -2.0f);
    EXPECT_FLOAT_EQ(map.height(5, -5), -2.0f);
    EXPECT_FLOAT_EQ(map.height(0, 0), 0.0f) << "a quarter of the way from black to white";

    // A component naming a file that is not there says which object and which file, and lies flat.
    WorldOptions wo;
    wo.assets_dir = dir.path.string();
    World w(wo);
    LogCapture log;
    SceneObject& o = w.create_object("Ground");
    o.set_active(false);
    auto& t = o.add_component<Terrain>();
    t.heightmap = "textures/missing.png";
    t.cells = 4;
    o.set_active(true);
    EXPECT_TRUE(log.contains("Terrain on \"Ground\": heightmap \"textures/missing.png\": "));
    EXPECT_TRUE(log.contains("; the ground is flat"));
    for (float h : t.heights().heights()) EXPECT_EQ(h, 0.0f);

    // Scene data may not reach out of the content folder, even to a good image.
    std::filesystem::create_directories(dir.path / "assets");
    WorldOptions inner;
    inner.assets_dir = (dir.path / "assets").string();
    World w2(inner);
    LogCapture log2;
    SceneObject& o2 = w2.create_object("Ground");
    o2.set_active(false);
    auto& t2 = o2.add_component<Terrain>();
    t2.heightmap = "../textures/hills.png";
    t2.cells = 4;
    o2.set_active(true);
    EXPECT_TRUE(
        log2.contains("Terrain on \"Ground\": heightmap \"../textures/hills.png\": ../textures/hills.png: "
                      "outside the assets folder"))
        << (log2.lines().empty() ? "" : log2.lines().back().message);
    for (float h : t2.heights().heights()) EXPECT_EQ(h, 0.0f);

    // Not an image at all.
    dir.write("textures/notes.png", "not a picture");
    EXPECT_FALSE(Heightmap::from_png(dir.path / "textures/notes.png", 4, Vec2(10, 10), 0, 1, &map, &error));
    EXPECT_NE(error.find("cannot read the heightmap image"), std::string::npos) << error;
}

// A terrain object as a scene would have it: the shape first, then the collider, marked static.
Terrain& island_object(World& w, const IslandShape& shape, int cells = 64) {
    SceneObject& o = w.create_object("Island");
    o.set_static(true);
    o.set_active(false);
    auto& t = o.add_component<Terrain>();
    static_cast<IslandShape&>(t) = shape;
    t.size = Vec2(100, 100);
    t.cells = cells;
    o.add_component<TerrainCollider>();
    o.set_active(true);
    return t;
}

TEST(Terrain, RaysMeetTheGroundAtItsHeightAndTheNavMeshIsBakedFromIt) {
    World w;
    IslandShape s = small_island(5);
    s.plateau_radius = 12;
    s.plateau_height = 1.0f;
    Terrain& t = island_object(w, s);
    PhysicsWorld& physics = w.system<PhysicsWorld>();
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(15, 0, 8), Vec3(-20, 0, -10), Vec3(30, 0, 30)}) {
        RaycastHit hit;
        ASSERT_TRUE(physics.raycast(Vec3(p.x, 50, p.z), Vec3(0, -1, 0), &hit)) << to_string(p);
        EXPECT_NEAR(hit.point.y, t.height_at(p), 0.05f) << to_string(p);
        EXPECT_GT(hit.normal.y, 0) << "the top side";
    }
    // From below, the ground lets rays through: only its top is solid.
    EXPECT_FALSE(physics.raycast(Vec3(0, -20, 0), Vec3(0, 1, 0)));

    SceneObject& settings = w.create_object("Navigation");
    settings.add_component<NavMeshSettings>().cell_size = 0.5f;
    NavigationWorld& nav = w.system<NavigationWorld>();
    ASSERT_TRUE(nav.rebuild());
    NavPath path = nav.find_path(Vec3(-8, 1, 0), Vec3(8, 1, 3));
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    // On the plateau, within the nav mesh's height resolution (cell height and detail error).
    EXPECT_NEAR(path.corners.back().y, 1.0f, 0.5f);
}

TEST(Terrain, AColliderWithoutATerrainIsLeftOutWithOneError) {
    World w;
    LogCapture log;
    SceneObject& o = w.create_object("Lonely");
    auto& c = o.add_component<TerrainCollider>();
    EXPECT_TRUE(
        log.contains("TerrainCollider on \"Lonely\": there is no Terrain on this object; it is left out"));
    EXPECT_FALSE(c.registered());
}

TEST(Water, TheShoreMapIsShallowAtTheBeachDeepOffshoreAndEmptyOverLand) {
    World w;
    IslandShape s = small_island(9);
    s.plateau_radius = 8;
    s.plateau_height = 3;
    Terrain& t = island_object(w, s, 48);
    SceneObject& sea = w.create_object("Sea");
    sea.set_active(false);
    auto& water = sea.add_component<Water>();
    water.terrain = Ref<Terrain>(&t);
    water.shore_depth = 4;
    water.shore_resolution = 64;
    sea.set_active(true);

    auto map = water.shore_map();
    ASSERT_TRUE(map);
    ASSERT_EQ(map->width(), 64);
    auto depth_at = [&](float x, float z) {
        int px = std::clamp(int((x + 50) / 100 * 64), 0, 63),
            py = std::clamp(int((z + 50) / 100 * 64), 0, 63);
        return int(const_cast<PixelTexture&>(*map).pixel(px, py)[0]);
    };
    EXPECT_EQ(depth_at(0, 0), 0) << "the plateau stands above the water";
    EXPECT_EQ(depth_at(-49, -49), 255) << "the sea floor is deeper than shore_depth";
    const Material& m = *water.drawn_material();
    EXPECT_EQ(m.get_texture("_ShoreTex"), map.get());
    Color rect = m.get_color("_ShoreRect");
    EXPECT_NEAR(rect.r, -50, 1e-3f);
    EXPECT_NEAR(rect.g, -50, 1e-3f);
    EXPECT_NEAR(rect.b, 1.0f / 100, 1e-6f);

    // Without a terrain there is no map, and the sea is drawn all the same.
    SceneObject& pond = w.create_object("Pond");
    auto& plain = pond.add_component<Water>();
    EXPECT_FALSE(plain.shore_map());
    DrawItem item;
    EXPECT_TRUE(plain.build_draw(item));
    EXPECT_EQ(item.mesh->triangle_count(), plain.cells * plain.cells * 2);
}

}  // namespace
}  // namespace si
