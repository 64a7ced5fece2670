// The character mover: falling onto ground, walls, steps and slopes, and what else sees it.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace si {
namespace {

constexpr float kDt = 1.0f / 60.0f;

SceneObject& block(World& w, const char* name, Vec3 at, Vec3 size, Vec3 euler = Vec3(0)) {
    SceneObject& o = w.create_object(name);
    o.transform().set_position(at);
    o.transform().set_euler_angles_world(euler);
    o.add_component<BoxCollider>().size = size;
    return o;
}

struct Walker {
    World& w;
    SceneObject& obj;
    CharacterMover& mover;
    float fall = 0;
    // One frame of walking at velocity v (horizontal) with gravity, as a user of the mover does it.
    uint32_t frame(Vec3 v) {
        w.step(kDt);
        fall = mover.is_grounded() ? 1.0f : fall + 9.81f * kDt;
        return mover.move(Vec3(v.x * kDt, -fall * kDt, v.z * kDt));
    }
    Vec3 pos() const { return obj.transform().position(); }
};

Walker walker(World& w, Vec3 at) {
    SceneObject& o = w.create_object("Walker");
    o.transform().set_position(at);
    auto& m = o.add_component<CharacterMover>();  // radius 0.5, height 2, centre (0, 1, 0)
    return Walker{w, o, m};
}

TEST(CharacterMover, FallsOntoTheGroundAndStandsOnIt) {
    World w;
    block(w, "Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Walker me = walker(w, Vec3(0, 3, 0));
    EXPECT_FALSE(me.mover.is_grounded());
    uint32_t flags = 0;
    for (int i = 0; i < 90; ++i) flags = me.frame(Vec3(0));
    EXPECT_TRUE(me.mover.is_grounded());
    EXPECT_EQ(flags, uint32_t(kCollisionBelow));
    EXPECT_NEAR(me.pos().y, 0.0f, me.mover.skin_width + 0.01f);
}

TEST(CharacterMover, AWallStopsItAndADiagonalMoveSlidesAlongTheWall) {
    World w;
    block(w, "Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    block(w, "Wall", Vec3(3, 1.5f, 0), Vec3(1, 3, 20));  // face at x = 2.5
    Walker me = walker(w, Vec3(0, 0.02f, 0));
    uint32_t flags = 0;
    for (int i = 0; i < 120; ++i) flags = me.frame(Vec3(3, 0, 3));
    EXPECT_TRUE(flags & kCollisionSides);
    EXPECT_TRUE(flags & kCollisionBelow);
    EXPECT_NEAR(me.pos().x, 2.5f - 0.5f, 0.05f);  // the capsule's radius off the face
    EXPECT_GT(me.pos().z, 5.0f);                  // kept going along the wall
    EXPECT_NEAR(me.pos().y, 0.0f, 0.05f);
}

struct StepCase {
    float height;
    bool climbs;
};

TEST(CharacterMover, ClimbsStepsUpToTheStepOffsetAndNoHigher) {
    for (StepCase c :
         {StepCase{0.2f, true}, StepCase{0.29f, true}, StepCase{0.45f, false}, StepCase{1.0f, false}}) {
        World w;
        block(w, "Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
        block(w, "Step", Vec3(5, c.height / 2, 0), Vec3(4, c.height, 10));  // front face at x = 3
        Walker me = walker(w, Vec3(0, 0.02f, 0));
        for (int i = 0; i < 150; ++i) me.frame(Vec3(2, 0, 0));
        if (c.climbs) {
            EXPECT_GT(me.pos().x, 4.0f) << c.height;
            EXPECT_NEAR(me.pos().y, c.height, 0.05f) << c.height;
            EXPECT_TRUE(me.mover.is_grounded()) << c.height;
        } else {
            EXPECT_NEAR(me.pos().x, 2.5f, 0.05f) << c.height;
            EXPECT_NEAR(me.pos().y, 0.0f, 0.05f) << c.height;
        }
    }
}

TEST(CharacterMover, WalksUpSlopesWithinTheLimitAndNotSteeperOnes) {
    for (float angle : {20.0f, 35.0f, 60.0f}) {
        World w;
        block(w, "Ground", Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
        // A ramp rising towards +X whose top face starts at (2, 0): a long thin box turned about Z.
        float a = angle * deg2rad;
        Vec3 centre(2 + 5 * std::cos(a) + 0.25f * std::sin(a), 5 * std::sin(a) - 0.25f * std::cos(a), 0);
        block(w, "Ramp", centre, Vec3(10, 0.5f, 10), Vec3(0, 0, angle));
        Walker me = walker(w, Vec3(0, 0.02f, 0));
        for (int i = 0; i < 200; ++i) me.frame(Vec3(2, 0, 0));
        bool walkable = angle <= me.mover.slope_limit;
        if (walkable)
            EXPECT_GT(me.pos().y, 1.0f) << angle;
        else
            EXPECT_LT(me.pos().y, 0.35f) << angle;  // at most a step's height up the foot of the ramp
    }
}

TEST(CharacterMover, TriggersRaysAndBodiesAllMeetTheMoverButItsOwnChildrenNeverBlockIt) {
    World w;
    block(w, "Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    Walker me = walker(w, Vec3(0, 0.02f, 0));
    // A solid child of the walker (a carried shield): it moves along and does not stop the walker.
    SceneObject& shield = w.create_object("Shield", &me.obj);
    shield.transform().set_local_position(Vec3(0.8f, 1, 0));
    shield.add_component<BoxCollider>().size = Vec3(0.2f, 1, 1);
    for (int i = 0; i < 60; ++i) me.frame(Vec3(2, 0, 0));
    EXPECT_NEAR(me.pos().x, 2.0f, 0.05f);

    PhysicsWorld& p = w.system<PhysicsWorld>();
    RaycastHit hit;
    ASSERT_TRUE(p.raycast(me.pos() + Vec3(-5, 1, 0), Vec3(1, 0, 0), &hit));
    EXPECT_EQ(hit.collider.get(), &me.mover);
    EXPECT_NEAR(hit.point.x, me.pos().x - 0.5f, 0.02f);

    auto overlapping = p.overlap_sphere(me.pos() + Vec3(0, 1, 0), 0.1f);
    ASSERT_EQ(overlapping.size(), 1u);
    EXPECT_EQ(overlapping[0], &me.mover);
}

}  // namespace
}  // namespace si
