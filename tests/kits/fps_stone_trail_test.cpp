// The thrown stone's trail: the line follows the flight (up, over the top and down again for an
// upward throw), stops growing once the stone has come down, keeps at most its number of points,
// and is reported when the stone has no line to draw it with.

#include "kits/fps/fps_stone_trail.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine_types.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/render/renderer.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_stone_thrower.h"
#include "kits/fps/fps_types.h"
#include "support/spy.h"

namespace si {
namespace {

using test::run_frames;

// Builds the stone from JSON text, so no asset file is needed. Leaving out the LineRenderer gives
// the case that must be reported. A parse error is recorded as a failure, and an empty Value then
// stands in so that a template can still be built.
TemplateRef stone(bool with_line, int max_points) {
    std::string json = R"({"name": "Stone", "tag": "Stone", "scale": [0.2, 0.2, 0.2], "components": [
        {"type": "SphereCollider"}, {"type": "PhysicsBody", "mass": 0.3, "angular_drag": 4},)";
    if (with_line) json += R"({"type": "LineRenderer", "width": 0.03},)";
    json += R"({"type": "FpsStoneTrail", "max_points": )" + std::to_string(max_points) + "}]}";
    std::string err;
    auto doc = parse_json(json, "stone", &err);
    EXPECT_TRUE(doc) << err;
    return std::make_shared<ObjectTemplate>("stone", doc ? *doc : Value());
}

struct Throw {
    World world;
    SceneObject* thrown = nullptr;
    explicit Throw(bool with_line = true, int max_points = 500) {
        register_engine_types();
        register_fps_types();
        auto& ground = world.create_object("Ground");
        ground.add_component<BoxCollider>().size = Vec3(200, 1, 200);
        // The box is 1 high, so a centre at -0.5 puts its top at y = 0, the level the height
        // checks measure from.
        ground.transform().set_position({0, -0.5f, 0});
        auto& hand = world.create_object("Hand");
        hand.transform().set_position({0, 1.5f, 0});
        hand.transform().set_rotation(euler(Vec3(-40, 0, 0)));  // upwards, along +z
        auto& thrower = hand.add_component<FpsStoneThrower>();
        thrower.stone_template = stone(with_line, max_points);
        // The world has run one frame before the throw, but the stone itself has not been stepped
        // when the constructor returns.
        run_frames(world, 1);
        thrown = thrower.throw_stone();
    }
    // Refers to the live list, which changes as the world steps, so copy the size before comparing
    // across frames. It needs a stone built with a line.
    const std::vector<Vec3>& points() { return thrown->get_component<LineRenderer>()->positions; }
};

TEST(FpsStoneTrail, TheLineFollowsTheArcUpOverTheTopAndDown) {
    Throw t;
    ASSERT_NE(t.thrown, nullptr);
    // At 15 m/s and 40 degrees the stone climbs for about 1 s and is down after about 2.2 s, so
    // three seconds cover the whole arc.
    run_frames(t.world, 60 * 3);
    const auto& p = t.points();
    ASSERT_GT(p.size(), 50u);
    EXPECT_NEAR(distance(p.front(), Vec3(0, 1.5f, 0)), 0.8f, 0.05f)
        << "it starts where the stone left the hand";
    auto top = std::max_element(p.begin(), p.end(), [](Vec3 a, Vec3 b) { return a.y < b.y; });
    EXPECT_GT(top->y, p.front().y + 2) << "a 15 m/s throw 40 degrees up climbs some metres";
    EXPECT_LT(p.back().y, 0.5f) << "and comes down to the ground";
    EXPECT_GT(p.back().z, top->z);
    EXPECT_GT(top->z, p.front().z);
    // Points at 0.3 m or lower are left out, because near the ground contact may change the
    // direction.
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].y > 0.3f) {
            EXPECT_GE(p[i].z, p[i - 1].z - 1e-4f) << "forward all the way through the air, point " << i;
        }
}

TEST(FpsStoneTrail, ItStopsGrowingWhenTheStoneComesDownAndKeepsItsNewestPoints) {
    Throw t;
    // The loop gives up after 240 frames, so a trail that does not land fails the assertion below
    // instead of hanging.
    for (int i = 0; i < 60 * 4 && !t.thrown->get_component<FpsStoneTrail>()->landed(); ++i)
        run_frames(t.world, 1);
    ASSERT_TRUE(t.thrown->get_component<FpsStoneTrail>()->landed());
    const size_t landed = t.points().size();
    EXPECT_LT(t.points().back().y, 0.3f) << "the last point is where it came down";
    run_frames(t.world, 60);
    EXPECT_EQ(t.points().size(), landed) << "rolling or lying, the arc is done";

    // After one second the stone is over 10 m from the hand. A trail that kept its oldest ten
    // points would end far from the stone and fail the distance check.
    Throw few(true, 10);
    run_frames(few.world, 60);
    ASSERT_EQ(few.points().size(), 10u);
    EXPECT_NEAR(distance(few.points().back(), few.thrown->transform().position()), 0, 0.5f)
        << "the newest kept";
}

TEST(FpsStoneTrail, AStoneWithoutALineIsReportedAndStillFlies) {
    Throw t(false);
    ASSERT_NE(t.thrown, nullptr);
    LogCapture log;  // the world's log: made after the world
    run_frames(t.world, 30);
    EXPECT_TRUE(log.contains("FpsStoneTrail on \"Stone(Clone)\": no LineRenderer on the same object"));
    // Half a second at about 11.5 m/s forwards is more than 5 m, so 2 m leaves a wide margin.
    EXPECT_GT(t.thrown->transform().position().z, 2);
}

}  // namespace
}  // namespace si
