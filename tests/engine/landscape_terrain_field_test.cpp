// The terrain's solid surface is a height field made from the same grid as its triangle list:
// rays must meet the very surface the triangle list describes (the distance, a triangle of the
// list that holds the point and gives the normal, and only from above), whatever the terrain
// object's position, turn and scale.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/landscape/terrain.h"
#include "engine/landscape/terrain_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace si {
namespace {

// The terrain's triangles alone, without the grid: the triangle mesh the height field stands in for.
class TriangleListCollider : public Collider {
public:
    static constexpr const char* kTypeName = "TestTriangleListCollider";
    ShapeDesc shape() const override {
        ShapeDesc d;
        d.kind = ShapeKind::Mesh;
        if (const Terrain* t = object().get_component<Terrain>()) d.triangles = t->collision_triangles();
        return d;
    }
};

struct Placement {
    const char* what;
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
};

// Whether a world point lies on triangle `index` of the terrain's list (within a hair) and the
// normal is that triangle's upward normal.
::testing::AssertionResult on_triangle(const Terrain& t, int index, Vec3 point, Vec3 normal) {
    const auto& tris = *t.collision_triangles();
    if (index < 0 || size_t(index) * 3 + 2 >= tris.size())
        return ::testing::AssertionFailure() << "no triangle " << index;
    const Mat4 to_world = t.transform().local_to_world();
    const Vec3 a = transform_point(to_world, tris[index * 3]),
               b = transform_point(to_world, tris[index * 3 + 1]),
               c = transform_point(to_world, tris[index * 3 + 2]);
    const Vec3 up = glm::normalize(glm::cross(b - a, c - a));
    if (std::abs(glm::dot(point - a, up)) > 1e-3f)
        return ::testing::AssertionFailure() << "the point is off triangle " << index << "'s plane";
    // Inside: on the inner side of each edge, within a hair.
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
        if (glm::dot(glm::cross(q - p, point - p), up) < -1e-3f * glm::length(q - p))
            return ::testing::AssertionFailure() << "the point is outside triangle " << index;
    if (glm::length(normal - up) > 1e-3f)
        return ::testing::AssertionFailure() << "the normal is not triangle " << index << "'s";
    return ::testing::AssertionSuccess();
}

template <typename C>
Terrain& hilly_ground(World& w, const Placement& at) {
    SceneObject& o = w.create_object("Ground");
    o.set_static(true);
    o.set_active(false);
    o.transform().set_position(at.position);
    o.transform().set_local_euler_angles(at.euler);
    o.transform().set_local_scale(at.scale);
    auto& t = o.add_component<Terrain>();
    t.seed = 11;
    t.island_radius = 40;
    t.hill_height = 12;
    t.sea_floor = -5;
    t.size = Vec2(100, 80);
    t.cells = 48;
    o.add_component<C>();
    o.set_active(true);
    return t;
}

TEST(TerrainField, RaysMeetTheHeightFieldWhereTheyMeetTheTriangleList) {
    const Placement placements[] = {
        {"at the origin", Vec3(0), Vec3(0), Vec3(1)},
        {"moved, turned and stretched", Vec3(12, -3, 7), Vec3(0, 30, 0), Vec3(1.5f, 2, 0.75f)},
    };
    const Vec3 directions[] = {Vec3(0, -1, 0), Vec3(0.4f, -1, 0.25f), Vec3(-0.7f, -0.5f, 0.1f)};
    for (const Placement& at : placements) {
        World field_world, list_world;
        const Terrain& field_ground = hilly_ground<TerrainCollider>(field_world, at);
        const Terrain& list_ground = hilly_ground<TriangleListCollider>(list_world, at);
        PhysicsWorld& field = field_world.system<PhysicsWorld>();
        PhysicsWorld& list = list_world.system<PhysicsWorld>();
        int hits = 0;
        for (float x = -60; x <= 60; x += 6.7f)
            for (float z = -50; z <= 50; z += 5.3f)
                for (Vec3 dir : directions) {
                    const Vec3 from(x, 40, z);
                    const std::string where =
                        std::string(at.what) + " from " + to_string(from) + " along " + to_string(dir);
                    RaycastHit a, b;
                    const bool met_field = field.raycast(from, dir, &a);
                    const bool met_list = list.raycast(from, dir, &b);
                    ASSERT_EQ(met_field, met_list) << where;
                    if (!met_field) continue;
                    ++hits;
                    EXPECT_NEAR(a.distance, b.distance, 2e-3f) << where;
                    // The same triangle, or (a ray through an edge) its neighbour across that edge.
                    EXPECT_TRUE(on_triangle(field_ground, a.triangle_index, a.point, a.normal)) << where;
                    EXPECT_TRUE(on_triangle(list_ground, b.triangle_index, b.point, b.normal)) << where;
                    // Straight up from under the ground the ray goes through: only the top is solid.
                    EXPECT_FALSE(field.raycast(a.point - Vec3(0, 30, 0), Vec3(0, 1, 0), nullptr, 29.9f))
                        << where;
                }
        EXPECT_GT(hits, 0) << at.what << ": the rays were aimed at the ground";
    }
}

}  // namespace
}  // namespace si
