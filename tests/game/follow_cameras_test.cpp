// The follow and orbit cameras stepped in small worlds: the trailing camera's look-behind and
// convergence above its body, the smooth follower's pitch rule with its constant, in front or
// behind, its orbit of one turn a minute, the tilt by the "Vertical" axis, and targets that are
// unset or lack a body.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "game/game_types.h"
#include "game/player/camera_rotate.h"
#include "game/player/folllow_camera.h"
#include "game/player/smooth_follow.h"
#include "support/spy.h"

namespace game {
namespace {

using si::Vec3;
using si::test::run_frames;

struct Rig {
    si::World w;
    si::SceneObject& target = w.create_object("Target");
    si::SceneObject& cam = w.create_object("Cam");
    Rig() { register_game_types(); }
    Vec3 cam_pos() const { return cam.transform().position(); }
    si::PhysicsBody& floating_body(Vec3 velocity) {
        target.add_component<si::SphereCollider>();
        auto& body = target.add_component<si::PhysicsBody>();
        body.use_gravity = false;
        body.angular_drag = 0;
        body.set_velocity(velocity);
        return body;
    }
};

TEST(FolllowCamera, AboveABodyAtRestItConvergesHeightUpAndLooksDown) {
    Rig r;
    r.target.transform().set_position({5, 0, 5});
    r.floating_body({0, 0, 0});
    r.cam.transform().set_position({0, 10, -10});
    auto& follow = r.cam.add_component<FolllowCamera>();
    follow.target.reset(&r.target);
    run_frames(r.w, 60 * 10);
    EXPECT_NEAR(si::distance(r.cam_pos(), Vec3(5, 5, 5)), 0, 1e-3f);
    EXPECT_NEAR(r.cam.transform().forward().y, -1, 1e-3f) << "looking down at the body";
}

TEST(FolllowCamera, AMovingBodyHasTheCameraVelocityOverDistanceBehindIt) {
    Rig r;
    const Vec3 v(4, 0, 2);
    r.floating_body(v);
    auto& follow = r.cam.add_component<FolllowCamera>();
    follow.target.reset(&r.target);
    follow.heightDamping = 50;  // a factor of 1: the camera stands where it is wanted every step
    run_frames(r.w, 60);
    // The camera's step runs before the world's, so it used the body's place one step ago.
    const Vec3 seen = r.target.transform().position() - v * 0.02f;
    const Vec3 expected = seen - v / follow.distance + Vec3(0, follow.height, 0);
    EXPECT_NEAR(si::distance(r.cam_pos(), expected), 0, 1e-3f);
    EXPECT_NEAR(si::distance(r.target.transform().position(), v), 0, 0.05f) << "the body moved for 1 s";
}

TEST(FolllowCamera, BadTargetsAndAZeroDistanceAreReportedAndNeverSendItToInfinity) {
    {
        Rig r;  // no target: it stays put
        r.cam.transform().set_position({1, 2, 3});
        r.cam.add_component<FolllowCamera>();
        run_frames(r.w, 30);
        EXPECT_EQ(r.cam_pos(), Vec3(1, 2, 3));
    }
    {
        Rig r;  // a target without a body, and a distance of 0
        si::LogCapture log;
        r.target.transform().set_position({0, 1, 0});
        auto& follow = r.cam.add_component<FolllowCamera>();
        follow.target.reset(&r.target);
        follow.distance = 0;
        run_frames(r.w, 600);
        EXPECT_TRUE(log.contains("FolllowCamera on \"Cam\": target \"Target\" has no PhysicsBody"));
        EXPECT_TRUE(log.contains("FolllowCamera on \"Cam\": distance is 0"));
        EXPECT_NEAR(si::distance(r.cam_pos(), Vec3(0, 6, 0)), 0, 1e-3f);
    }
}

struct Follow : Rig {
    SmoothFollow& follow = cam.add_component<SmoothFollow>();
    Follow() { follow.target.reset(&target); }
    Vec3 in_target_space() const { return target.transform().inverse_transform_point(cam_pos()); }
};

TEST(SmoothFollow, ThePitchLiftsOrLowersTheCameraByPointZeroNineNineNineAUnitPerDegree) {
    struct Case {
        float x;      // the target's pitch, degrees
        float angle;  // the signed pitch
        float lift;   // wanted height less `height`
    };
    const Case cases[] = {
        {0, 0, 0},
        {10, 10, -0.999f},
        {350, -10, 0.999f},
        {39.9f, 39.9f, -3.98601f},
        // A rotation of exactly 40 degrees reads back a hair under 40; just over it shows the jump.
        {40.5f, -319.5f, 31.91805f},
    };
    EXPECT_EQ(SmoothFollow::signed_pitch(40), -320);
    EXPECT_NEAR(-320 * SmoothFollow::kPitchLift * SmoothFollow::kPitchScale, 31.968f, 1e-4f);
    for (const Case& c : cases) {
        Follow f;
        f.target.transform().set_euler_angles_world({c.x, 0, 0});
        f.follow.damping = 50;  // a factor of 1: one step puts it there
        run_frames(f.w, 2);
        EXPECT_NEAR(f.follow.angle, c.angle, 1e-3f) << c.x;
        const Vec3 local = f.in_target_space();
        EXPECT_NEAR(local.y, f.follow.height + c.lift, 1e-3f) << c.x;
        EXPECT_NEAR(local.z, -f.follow.distance, 1e-3f) << c.x;
        EXPECT_NEAR(local.x, 0, 1e-4f) << c.x;
    }
}

TEST(SmoothFollow, ItConvergesBehindOrInFrontAndLooksAtTheTarget) {
    for (bool behind : {true, false}) {
        Follow f;
        f.target.transform().set_position({3, 1, -2});
        f.target.transform().set_euler_angles_world({0, 90, 0});
        f.cam.transform().set_position({-20, 10, 20});
        f.follow.followBehind = behind;
        run_frames(f.w, 60 * 60);
        const Vec3 local = f.in_target_space();
        EXPECT_NEAR(si::distance(local, Vec3(0, 3, behind ? -3 : 3)), 0, 1e-3f) << behind;
        const Vec3 to_target = si::normalized(f.target.transform().position() - f.cam_pos());
        EXPECT_NEAR(glm::dot(f.cam.transform().forward(), to_target), 1, 1e-4f) << behind;
    }
}

TEST(SmoothFollow, TheOrbitKeepsItsDistanceAndGoesRoundOnceAMinute) {
    Follow f;
    f.target.transform().set_position({2, 0, 2});
    run_frames(f.w, 60 * 10);  // settled behind the target
    f.follow.rotateAround();
    EXPECT_TRUE(f.follow.rotateFlag);
    const Vec3 start = f.cam_pos();
    const float radius = si::distance(start, f.target.transform().position());
    const Vec3 centre = f.target.transform().position();
    auto flat_angle = [&](Vec3 p) { return std::atan2(p.x - centre.x, p.z - centre.z) * 180 / 3.14159265f; };
    const float a0 = flat_angle(start);

    run_frames(f.w, 60 * 15);
    EXPECT_NEAR(si::distance(f.cam_pos(), centre), radius, 1e-3f);
    EXPECT_NEAR(std::abs(si::delta_angle(a0, flat_angle(f.cam_pos()))), 90, 0.1f) << "a quarter turn in 15 s";
    EXPECT_NEAR(f.cam_pos().y, start.y, 1e-3f);
    run_frames(f.w, 60 * 45);
    EXPECT_NEAR(si::distance(f.cam_pos(), start), 0, 0.01f) << "round once in 60 s";
    const Vec3 to_target = si::normalized(centre - f.cam_pos());
    EXPECT_NEAR(glm::dot(f.cam.transform().forward(), to_target), 1, 1e-3f) << "still looking at it";

    f.follow.refreshAround();
    run_frames(f.w, 60 * 10);
    EXPECT_NEAR(si::distance(f.in_target_space(), Vec3(0, 3, -3)), 0, 1e-3f) << "back behind it";
}

TEST(SmoothFollow, AnUnsetTargetIsReportedOnceAndTheCameraStays) {
    Rig r;
    si::LogCapture log;
    r.cam.transform().set_position({1, 2, 3});
    auto& follow = r.cam.add_component<SmoothFollow>();
    run_frames(r.w, 30);
    follow.rotateAround();
    run_frames(r.w, 30);
    EXPECT_EQ(r.cam_pos(), Vec3(1, 2, 3));
    int lines = 0;
    for (auto& l : log.lines())
        lines += l.message.find("SmoothFollow on \"Cam\": target is not set") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(CameraRotate, TiltsAboutItsOwnXAxisByTheVerticalAxisEachFrameAndNothingElse) {
    Rig r;
    r.cam.transform().set_position({0, 5, 7});  // off the origin: no yaw or roll comes from where it stands
    r.cam.add_component<Camera_Rotate>();
    r.w.input().axis_override("Vertical", 0.5f);
    run_frames(r.w, 20);
    const Vec3 e = r.cam.transform().euler_angles_world();
    EXPECT_NEAR(e.x, 10, 1e-3f);
    EXPECT_NEAR(e.y, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    run_frames(r.w, 20, 1.0 / 30);  // at half the frame rate, the same tilt per frame
    EXPECT_NEAR(r.cam.transform().euler_angles_world().x, 20, 1e-3f);
}

}  // namespace
}  // namespace game
