// Baking the nav mesh from a scene's static colliders, and the paths Detour finds on it.

#include <gtest/gtest.h>

#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh_settings.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "engine/scene/world_loading.h"

namespace si {
namespace {

SceneObject& solid(World& w, const char* name, Vec3 centre, Vec3 size, bool is_static = true) {
    SceneObject& o = w.create_object(name);
    o.set_static(is_static);
    o.transform().set_position(centre);
    o.add_component<BoxCollider>().size = size;
    return o;
}

// A 20 x 20 floor (top at y = 0) cut in two along z = 0 by a wall, with an opening at
// x in [gap_from, gap_to].
void floor_with_wall(World& w, float gap_from, float gap_to, bool wall_static = true) {
    solid(w, "Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    float left = (-10 + gap_from) / 2, right = (gap_to + 10) / 2;
    solid(w, "WallA", Vec3(left, 1, 0), Vec3(gap_from + 10, 2, 1), wall_static);
    if (gap_to < 10) solid(w, "WallB", Vec3(right, 1, 0), Vec3(10 - gap_to, 2, 1), wall_static);
}

bool crosses_wall(const NavPath& p, float gap_from, float gap_to) {
    // Any corner-to-corner segment that changes side of z = 0 outside the opening.
    for (size_t i = 1; i < p.corners.size(); ++i) {
        Vec3 a = p.corners[i - 1], b = p.corners[i];
        if ((a.z < 0) == (b.z < 0)) continue;
        float t = a.z / (a.z - b.z);
        float x = a.x + (b.x - a.x) * t;
        if (x < gap_from || x > gap_to) return true;
    }
    return false;
}

TEST(NavigationMesh, PathsGoAroundStaticWallsThroughTheOpening) {
    World w;
    floor_with_wall(w, 6, 10);
    NavigationWorld& nav = w.system<NavigationWorld>();
    ASSERT_TRUE(nav.rebuild());
    EXPECT_GT(nav.nav_mesh().polygon_count(), 0);
    NavPath p = nav.find_path(Vec3(-5, 0, -5), Vec3(-5, 0, 5));
    ASSERT_EQ(p.status, NavPathStatus::Complete);
    ASSERT_GE(p.corners.size(), 3u);
    EXPECT_NEAR(p.corners.front().x, -5, 0.1f);
    EXPECT_NEAR(p.corners.back().z, 5, 0.1f);
    EXPECT_FALSE(crosses_wall(p, 6, 10));
    EXPECT_GT(p.length(), 2 * std::sqrt(11.0f * 11.0f + 5.0f * 5.0f) - 1.0f);  // via the opening at x > 6
    // Two points with nothing between them: straight.
    NavPath straight = nav.find_path(Vec3(-5, 0, -5), Vec3(-5, 0, -2));
    EXPECT_EQ(straight.corners.size(), 2u);
    EXPECT_NEAR(straight.length(), 3.0f, 0.05f);
}

struct RadiusCase {
    float radius;
    NavPathStatus status;
};

TEST(NavigationMesh, TheAgentRadiusOfTheSceneDecidesWhetherANarrowGapIsPassable) {
    for (RadiusCase c :
         {RadiusCase{0.3f, NavPathStatus::Complete}, RadiusCase{0.8f, NavPathStatus::Partial}}) {
        World w;
        floor_with_wall(w, 0, 1.2f);  // a 1.2 m opening
        SceneObject& settings = w.create_object("Navigation");
        settings.add_component<NavMeshSettings>().agent_radius = c.radius;
        NavigationWorld& nav = w.system<NavigationWorld>();
        WorldLoading::notify_scene_loaded(w);  // as after a scene load
        ASSERT_TRUE(nav.ready());
        EXPECT_FLOAT_EQ(nav.nav_mesh().settings().agent_radius, c.radius);
        NavPath p = nav.find_path(Vec3(0.6f, 0, -5), Vec3(0.6f, 0, 5));
        EXPECT_EQ(p.status, c.status) << c.radius;
        if (c.status == NavPathStatus::Partial) {
            EXPECT_LT(p.corners.back().z, 0.0f);
        }
        EXPECT_FALSE(crosses_wall(p, 0, 1.2f));
    }
}

TEST(NavigationMesh, OnlyStaticSolidCollidersShapeTheMesh) {
    World w;
    floor_with_wall(w, 6, 10, /*wall_static=*/false);
    SceneObject& zone = solid(w, "Zone", Vec3(-5, 1, 3), Vec3(4, 2, 4));
    zone.get_component<BoxCollider>()->is_trigger = true;
    NavigationWorld& nav = w.system<NavigationWorld>();
    ASSERT_TRUE(nav.rebuild());
    NavPath p = nav.find_path(Vec3(-5, 0, -5), Vec3(-5, 0, 5));
    EXPECT_EQ(p.status, NavPathStatus::Complete);
    EXPECT_EQ(p.corners.size(), 2u);  // straight through the moving wall and the trigger
    auto near = nav.nearest_point(Vec3(3, 1.5f, 3));
    ASSERT_TRUE(near.has_value());
    EXPECT_NEAR(near->y, 0.0f, 0.25f);
    EXPECT_FALSE(nav.nearest_point(Vec3(3, 30, 3)).has_value());
}

TEST(NavigationMesh, SceneLoadsBakeOnlyWhereNavigationIsWantedAndSayWhyNot) {
    {
        World w;  // a menu: no agents, no settings, nothing to say
        LogCapture log;
        w.system<NavigationWorld>();
        WorldLoading::notify_scene_loaded(w);
        EXPECT_FALSE(log.contains("navigation"));
    }
    {
        World w;  // an agent but nothing static to walk on
        LogCapture log;
        w.create_object("Walker").add_component<NavAgent>();
        solid(w, "Crate", Vec3(0), Vec3(1), false);
        WorldLoading::notify_scene_loaded(w);
        EXPECT_FALSE(w.system<NavigationWorld>().ready());
        EXPECT_TRUE(log.contains("navigation: no static colliders to bake a nav mesh from"));
    }
    {
        World w;
        LogCapture log;
        floor_with_wall(w, 6, 10);
        w.create_object("Walker").add_component<NavAgent>();
        WorldLoading::notify_scene_loaded(w);
        EXPECT_TRUE(w.system<NavigationWorld>().ready());
        EXPECT_TRUE(log.contains("navigation: nav mesh baked:"));
    }
}

// Scene data is held to the field rules at load (the scene loader's tests); settings made in code
// reach the baker as they are.
TEST(NavigationMesh, BadSettingsStraightToTheBakerAreRefusedWithTheFieldNamed) {
    // Straight to the baker, bad values are refused with the field named.
    NavMeshBuildSettings bad;
    bad.cell_size = 0;
    NavMesh mesh;
    std::string why;
    std::vector<Vec3> tri = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)};
    EXPECT_FALSE(mesh.build(tri, bad, &why));
    EXPECT_NE(why.find("cell_size"), std::string::npos) << why;
    EXPECT_FALSE(mesh.ready());
    // A cell so small that the cell count would overflow an int inside Recast.
    NavMeshBuildSettings tiny;
    tiny.cell_size = 1e-30f;
    EXPECT_FALSE(mesh.build(tri, tiny, &why));
    EXPECT_NE(why.find("raise cell_size"), std::string::npos) << why;
    EXPECT_FALSE(mesh.build({}, NavMeshBuildSettings{}, &why));
    EXPECT_EQ(why, "no triangles to build from");
}

}  // namespace
}  // namespace si
