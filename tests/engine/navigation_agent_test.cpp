// Navigation agents: arrival, remaining distance, stopping distance, speed, re-targeting,
// stopping, warping, and walking through a character mover.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "engine/scene/world_loading.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;

void level(World& w) {
    // A 20 x 20 floor; a wall along z = 0 from x = -10 to x = 6 leaves an opening at the +X end.
    for (auto [name, centre, size] : {std::tuple{"Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20)},
                                      std::tuple{"Wall", Vec3(-2, 1, 0), Vec3(16, 2, 1)}}) {
        SceneObject& o = w.create_object(name);
        o.set_static(true);
        o.transform().set_position(centre);
        o.add_component<BoxCollider>().size = size;
    }
}

NavAgent& agent_at(World& w, Vec3 at) {
    SceneObject& o = w.create_object("Agent");
    o.transform().set_position(at);
    return o.add_component<NavAgent>();
}

float flat(Vec3 a, Vec3 b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// Frames until remaining_distance <= limit (or -1 after max frames).
int walk_until_arrived(World& w, NavAgent& a, float limit, int max_frames = 1200) {
    for (int i = 0; i < max_frames; ++i) {
        w.step(kFrame);
        if (a.remaining_distance() <= limit) return i;
    }
    return -1;
}

TEST(NavAgent, WalksAroundTheWallToItsDestinationAndReportsTheRemainingDistanceOnTheWay) {
    World w;
    level(w);
    NavAgent& a = agent_at(w, Vec3(-5, 0, -5));
    WorldLoading::notify_scene_loaded(w);
    EXPECT_FALSE(a.has_path());
    EXPECT_TRUE(std::isinf(a.remaining_distance()));  // no path yet: not 0
    ASSERT_TRUE(a.set_destination(Vec3(-5, 0, 5)));
    EXPECT_TRUE(a.has_path());
    EXPECT_EQ(a.path_status(), NavPathStatus::Complete);
    const float start_remaining = a.remaining_distance();
    EXPECT_GT(start_remaining, 20.0f);  // around the wall, not the straight 10

    float last = start_remaining;
    Vec3 prev = a.transform().position();
    int frames = 0;
    while (a.remaining_distance() > 0.0f && frames < 1200) {
        w.step(kFrame);
        ++frames;
        Vec3 now = a.transform().position();
        EXPECT_LE(flat(now, prev), a.speed * float(kFrame) + 1e-3f) << "frame " << frames;
        EXPECT_LE(a.remaining_distance(), last + 1e-3f) << "frame " << frames;
        // Never through the wall: crossing z = 0 only in the opening.
        if ((prev.z < 0) != (now.z < 0)) {
            EXPECT_GT(now.x, 6.0f);
        }
        last = a.remaining_distance();
        prev = now;
    }
    ASSERT_LT(frames, 1200);
    EXPECT_EQ(a.remaining_distance(), 0.0f);
    // Detour counts a point within a centimetre as reached.
    EXPECT_NEAR(flat(a.transform().position(), Vec3(-5, 0, 5)), 0.0f, 0.01f);
    // At about its top speed most of the way.
    EXPECT_LT(float(frames) * float(kFrame), start_remaining / a.speed + 1.5f);
    EXPECT_EQ(a.desired_velocity(), Vec3(0.0f));
    // Standing at the end it stays, and stays arrived.
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_EQ(a.remaining_distance(), 0.0f);
    EXPECT_NEAR(flat(a.transform().position(), Vec3(-5, 0, 5)), 0.0f, 0.01f);
}

TEST(NavAgent, StopsWithinItsStoppingDistance) {
    for (float stop : {0.5f, 2.0f}) {
        World w;
        level(w);
        NavAgent& a = agent_at(w, Vec3(-5, 0, -8));
        a.stopping_distance = stop;
        ASSERT_TRUE(a.set_destination(Vec3(-5, 0, -2)));
        ASSERT_GE(walk_until_arrived(w, a, stop), 0) << stop;
        for (int i = 0; i < 60; ++i) w.step(kFrame);
        float d = flat(a.transform().position(), Vec3(-5, 0, -2));
        EXPECT_GT(d, 0.0f) << stop;
        EXPECT_LE(d, stop + 0.01f) << stop;
        EXPECT_GT(d, stop - 0.3f) << stop;  // braked into the ring, did not run on to the point
        EXPECT_NEAR(a.remaining_distance(), d, 0.05f) << stop;
        EXPECT_EQ(a.desired_velocity(), Vec3(0.0f)) << stop;
    }
}

TEST(NavAgent, ANewDestinationMidWayReplansFromWhereItIs) {
    World w;
    level(w);
    NavAgent& a = agent_at(w, Vec3(-8, 0, -5));
    ASSERT_TRUE(a.set_destination(Vec3(8, 0, -5)));
    for (int i = 0; i < 90; ++i) w.step(kFrame);
    Vec3 mid = a.transform().position();
    EXPECT_GT(mid.x, -6.0f);
    ASSERT_TRUE(a.set_destination(Vec3(-8, 0, -8)));
    EXPECT_NEAR(a.destination().z, -8.0f, 0.05f);
    EXPECT_NEAR(a.remaining_distance(), flat(mid, Vec3(-8, 0, -8)), 0.1f);
    ASSERT_GE(walk_until_arrived(w, a, 0.0f), 0);
    EXPECT_NEAR(flat(a.transform().position(), Vec3(-8, 0, -8)), 0.0f, 0.01f);
    // A point off the mesh: refused, the old destination stands.
    EXPECT_FALSE(a.set_destination(Vec3(100, 0, 100)));
    EXPECT_NEAR(a.destination().z, -8.0f, 0.05f);
}

TEST(NavAgent, StoppedAgentsHoldTheirPathAndWarpingDropsIt) {
    World w;
    level(w);
    NavAgent& a = agent_at(w, Vec3(-8, 0, -5));
    ASSERT_TRUE(a.set_destination(Vec3(4, 0, -5)));
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    a.set_is_stopped(true);
    for (int i = 0; i < 60; ++i) w.step(kFrame);  // slows to a halt
    Vec3 held = a.transform().position();
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_EQ(a.transform().position(), held);
    EXPECT_TRUE(a.has_path());
    a.set_is_stopped(false);
    ASSERT_GE(walk_until_arrived(w, a, 0.0f), 0);

    ASSERT_TRUE(a.warp(Vec3(-3, 1.5f, 5)));  // snapped down onto the floor
    EXPECT_NEAR(a.transform().position().y, 0.0f, 0.25f);
    EXPECT_NEAR(flat(a.transform().position(), Vec3(-3, 0, 5)), 0.0f, 0.01f);
    EXPECT_FALSE(a.has_path());
    EXPECT_TRUE(std::isinf(a.remaining_distance()));
    EXPECT_FALSE(a.warp(Vec3(0, 0, 100)));
}

TEST(NavAgent, AnAgentWithACharacterMoverWalksThroughIt) {
    World w;
    level(w);
    SceneObject& o = w.create_object("Walker");
    o.transform().set_position(Vec3(-5, 0.02f, -5));
    auto& mover = o.add_component<CharacterMover>();
    auto& a = o.add_component<NavAgent>();
    a.speed = 5;
    ASSERT_TRUE(a.set_destination(Vec3(-5, 0, 5)));
    ASSERT_GE(walk_until_arrived(w, a, 0.05f), 0);
    EXPECT_NEAR(flat(o.transform().position(), Vec3(-5, 0, 5)), 0.0f, 0.1f);
    EXPECT_TRUE(mover.is_grounded());
    EXPECT_NEAR(o.transform().position().y, 0.0f, 0.05f);
}

}  // namespace
}  // namespace si
