// Physics bodies: falling and resting, kinematic following, the four force modes, drag,
// gravity at run time, the centre of mass, and several colliders forming one body.

#include "engine/physics/physics_body.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace si {
namespace {

constexpr double kStep = 0.02;

void steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.step(kStep);
}

SceneObject& ground(World& w) {
    SceneObject& g = w.create_object("Ground");
    g.transform().set_position(Vec3(0, -0.5f, 0));
    g.add_component<BoxCollider>().size = Vec3(40, 1, 40);
    return g;
}

SceneObject& crate(World& w, Vec3 at, float mass = 1.0f) {
    SceneObject& c = w.create_object("Crate");
    c.transform().set_position(at);
    c.add_component<BoxCollider>();
    c.add_component<PhysicsBody>().mass = mass;
    return c;
}

TEST(PhysicsBodies, ABodyFallsUnderGravityAndComesToRestOnTheGround) {
    World w;
    ground(w);
    SceneObject& c = crate(w, Vec3(0, 5, 0));
    steps(w, 25);  // 0.5 s, still in the air
    // Semi-implicit steps: after n steps the drop is g dt² n(n+1)/2.
    const float n = 25, dt = float(kStep);
    EXPECT_NEAR(c.transform().position().y, 5.0f - 9.81f * dt * dt * n * (n + 1) / 2, 1e-3f);
    EXPECT_NEAR(c.get_component<PhysicsBody>()->velocity().y, -9.81f * 0.5f, 1e-3f);
    steps(w, 150);
    EXPECT_NEAR(c.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(glm::length(c.get_component<PhysicsBody>()->velocity()), 0.0f, 0.05f);
}

TEST(PhysicsBodies, KinematicBodiesFollowTheirObjectAndPushDynamicOnes) {
    World w;
    SceneObject& paddle = w.create_object("Paddle");
    paddle.add_component<BoxCollider>().size = Vec3(1, 2, 2);
    auto& pb = paddle.add_component<PhysicsBody>();
    pb.is_kinematic = true;
    SceneObject& ball = w.create_object("Ball");
    ball.transform().set_position(Vec3(1.2f, 0, 0));
    ball.add_component<SphereCollider>().radius = 0.5f;
    ball.add_component<PhysicsBody>().use_gravity = false;
    for (int i = 1; i <= 20; ++i) {
        paddle.transform().set_position(Vec3(0.05f * float(i), 0, 0));
        w.step(kStep);
    }
    EXPECT_FLOAT_EQ(paddle.transform().position().x, 1.0f);  // untouched by gravity or the ball
    EXPECT_FLOAT_EQ(paddle.transform().position().y, 0.0f);
    EXPECT_NEAR(pb.velocity().x, 0.05f / float(kStep), 1e-3f);
    EXPECT_GT(ball.transform().position().x, 1.95f);  // pushed ahead of the paddle's face (x 1.5)
    EXPECT_GT(ball.get_component<PhysicsBody>()->velocity().x, 1.0f);
}

// A push given while the body could move, made kinematic before the step: nothing pushes a
// kinematic body, and the push does not wait for it to move again.
TEST(PhysicsBodies, APushGivenBeforeABodyBecomesKinematicIsDropped) {
    World w;
    SceneObject& crate = w.create_object("Crate");
    crate.add_component<BoxCollider>();
    auto& pb = crate.add_component<PhysicsBody>();
    pb.use_gravity = false;
    w.step(kStep);
    pb.add_force(Vec3(100, 0, 0));
    pb.is_kinematic = true;
    w.step(kStep);
    EXPECT_EQ(crate.transform().position(), Vec3(0));
    pb.is_kinematic = false;
    for (int i = 0; i < 3; ++i) w.step(kStep);
    EXPECT_EQ(pb.velocity(), Vec3(0));
    EXPECT_EQ(crate.transform().position(), Vec3(0));
}

struct ForceCase {
    ForceMode mode;
    float expected_dv;  // for a push of 10 on a body of mass 2 over one 0.02 s step
};

TEST(PhysicsBodies, EachForceModeChangesVelocityAsItSays) {
    const ForceCase cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const ForceCase& c : cases) {
        World w;
        SceneObject& o = crate(w, Vec3(0), 2.0f);
        auto& b = *o.get_component<PhysicsBody>();
        b.use_gravity = false;
        w.step(kStep);
        b.add_force(Vec3(10, 0, 0), c.mode);
        w.step(kStep);
        EXPECT_NEAR(b.velocity().x, c.expected_dv, 1e-4f) << int(c.mode);
        b.add_torque(Vec3(0, 10, 0), c.mode);
        w.step(kStep);
        EXPECT_GT(b.angular_velocity().y, 0.0f) << int(c.mode);
        // Forces last one step only.
        Vec3 v = b.velocity();
        w.step(kStep);
        EXPECT_NEAR(b.velocity().x, v.x, 1e-5f) << int(c.mode);
    }
}

TEST(PhysicsBodies, AngularVelocityIsInDegreesPerSecondAndTurnsTheObject) {
    World w;
    SceneObject& o = crate(w, Vec3(0));
    auto& b = *o.get_component<PhysicsBody>();
    b.use_gravity = false;
    b.angular_drag = 0;
    b.set_angular_velocity(Vec3(0, 90, 0));
    EXPECT_NEAR(b.angular_velocity().y, 90.0f, 1e-3f);
    steps(w, 50);  // one second
    EXPECT_NEAR(o.transform().euler_angles_world().y, 90.0f, 0.5f);
}

TEST(PhysicsBodies, DragSlowsMotionAndSpinEveryStep) {
    World w;
    SceneObject& o = crate(w, Vec3(0));
    auto& b = *o.get_component<PhysicsBody>();
    b.use_gravity = false;
    b.drag = 1.0f;
    b.angular_drag = 2.0f;
    b.set_velocity(Vec3(10, 0, 0));
    b.set_angular_velocity(Vec3(0, 100, 0));
    w.step(kStep);
    EXPECT_NEAR(b.velocity().x, 10.0f / (1.0f + 0.02f), 1e-3f);
    EXPECT_NEAR(b.angular_velocity().y, 100.0f / (1.0f + 0.04f), 1e-2f);
    // Changed at run time, read at the next step.
    b.angular_drag = 0.0f;
    float before = b.angular_velocity().y;
    w.step(kStep);
    EXPECT_NEAR(b.angular_velocity().y, before, 1e-3f);
}

TEST(PhysicsBodies, GravityCanBeSwitchedPerBodyAndChangedForTheWorld) {
    World w;
    SceneObject& floating = crate(w, Vec3(0, 10, 0));
    floating.get_component<PhysicsBody>()->use_gravity = false;
    SceneObject& falling = crate(w, Vec3(5, 10, 0));
    steps(w, 10);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 10.0f);
    EXPECT_NEAR(falling.get_component<PhysicsBody>()->velocity().y, -9.81f * 0.2f, 1e-3f);
    PhysicsWorld& p = w.system<PhysicsWorld>();
    p.set_gravity(Vec3(0, -20, 0));
    float v0 = falling.get_component<PhysicsBody>()->velocity().y;
    steps(w, 10);
    EXPECT_NEAR(falling.get_component<PhysicsBody>()->velocity().y, v0 - 20.0f * 0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 10.0f);
    EXPECT_EQ(p.gravity(), Vec3(0, -20, 0));
}

TEST(PhysicsBodies, TheCentreOfMassFollowsTheCollidersOrIsSetInWorldSpace) {
    World w;
    SceneObject& o = w.create_object("Lever");
    o.transform().set_position(Vec3(1, 2, 3));
    auto& box = o.add_component<BoxCollider>();
    box.centre = Vec3(2, 0, 0);
    auto& b = o.add_component<PhysicsBody>();
    b.use_gravity = false;
    w.step(kStep);
    EXPECT_NEAR(glm::length(b.world_centre_of_mass() - Vec3(3, 2, 3)), 0.0f, 1e-4f);

    b.set_world_centre_of_mass(Vec3(1, 2, 3));
    EXPECT_FALSE(b.automatic_centre_of_mass);
    w.step(kStep);
    EXPECT_NEAR(glm::length(b.world_centre_of_mass() - Vec3(1, 2, 3)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(o.transform().position() - Vec3(1, 2, 3)), 0.0f, 1e-4f);  // the object stays put

    // A push through the centre of mass moves without turning; off it, the body turns too.
    b.add_force_at_position(Vec3(0, 0, 10), b.world_centre_of_mass(), ForceMode::Impulse);
    EXPECT_NEAR(glm::length(b.angular_velocity()), 0.0f, 1e-4f);
    b.add_force_at_position(Vec3(0, 0, 10), b.world_centre_of_mass() + Vec3(1, 0, 0), ForceMode::Impulse);
    // Arm +X, push +Z: the torque (1, 0, 0) x (0, 0, 10) points down -Y.
    EXPECT_LT(b.angular_velocity().y, -1.0f);
}

TEST(PhysicsBodies, CollidersOnChildrenFormOneBodyThatRestsOnTheLowestOne) {
    World w;
    ground(w);
    SceneObject& body = w.create_object("Body");
    body.transform().set_position(Vec3(0, 4, 0));
    body.add_component<PhysicsBody>();
    SceneObject& foot = w.create_object("Foot", &body);
    foot.transform().set_local_position(Vec3(0, -1, 0));
    foot.add_component<SphereCollider>().radius = 0.5f;
    steps(w, 150);
    // The foot sphere touches the ground (its centre at 0.5), the body sits 1 above it.
    EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(body.transform().position().y, 1.5f, 0.03f);
    EXPECT_EQ(foot.get_component<SphereCollider>()->attached_body(), body.get_component<PhysicsBody>());
}

TEST(PhysicsBodies, MovingADynamicBodyByHandTeleportsItKeepingItsVelocity) {
    World w;
    SceneObject& o = crate(w, Vec3(0));
    auto& b = *o.get_component<PhysicsBody>();
    b.use_gravity = false;
    b.set_velocity(Vec3(1, 0, 0));
    w.step(kStep);
    o.transform().set_position(Vec3(10, 0, 0));
    w.step(kStep);
    EXPECT_NEAR(o.transform().position().x, 10.0f + 0.02f, 1e-4f);
    EXPECT_NEAR(b.velocity().x, 1.0f, 1e-4f);
}

TEST(PhysicsBodies, ABadMassIsReportedWithTheObjectAndReplaced) {
    World w;
    LogCapture log;
    SceneObject& o = crate(w, Vec3(0), -3.0f);
    w.step(kStep);
    EXPECT_TRUE(log.contains("PhysicsBody on \"Crate\": mass -3 is not above 0; 1 is used"));
    EXPECT_FLOAT_EQ(o.get_component<PhysicsBody>()->mass, 1.0f);
    EXPECT_LT(o.transform().position().y, 0.0f);  // it still falls
}

}  // namespace
}  // namespace si
