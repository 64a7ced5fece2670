// The flight model on the real helicopter template and its Bullet body: every thrust is measured
// from the velocity it adds in one physics step (the hover cancels gravity and the damping takes
// 2 % a step, so thrust = (v_after - 0.98 v_before) * mass / step).

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "heli_fixture.h"

namespace game {
namespace {

using si::Key;
using si::Vec3;
using test::HeliWorld;
using test::kStep;

// A speed of 5 left to itself is 4.9 after one step and 4.802 after two.
constexpr float kDamping = 0.98f;  // the velocity kept by one step's damping

// The thrust of the next step, measured on the body.
float vertical_thrust(HeliWorld& h) {
    // The speed has to be read before the step, because the step overwrites it. The call moves the
    // world on by one step, so callers read any force or height they compare with beforehand. The
    // sum has no gravity term, so it holds just while the hover is on.
    float before = h.body.velocity().y;
    h.steps(1);
    return (h.body.velocity().y - kDamping * before) * h.body.mass / float(kStep);
}

// After n steps a free speed is the start speed times 0.98^n. For (4, -3, 2), a speed of about
// 5.39, that leaves about 0.71 after 100 steps and about 0.0002 after 500, which is under the 1e-3
// that counts as rest.
TEST(HeliFlight, WithNoInputTheHoverCancelsGravityAndTheDampingBringsItToRest) {
    struct Case {
        const char* name;
        int param;
        Vec3 start_velocity;
    };
    const Case cases[] = {
        {"at rest", 1, Vec3(0.0f)}, {"moving", 1, Vec3(4, -3, 2)}, {"no hover", 0, Vec3(0.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeliWorld h;
        h.ctl.param = c.param;
        h.steps(1);
        // The velocity is set after a first step, so the measured steps start from exactly this
        // value, whatever that first step did to the body.
        h.body.set_velocity(c.start_velocity);
        const float y0 = h.position().y;
        const int n = 100;
        h.steps(n);
        // With param 0 gravity is not cancelled, so the damping formula below does not apply. The
        // case checks the fall and skips the rest.
        if (c.param == 0) {
            EXPECT_LT(h.position().y, y0 - 5) << "without the hover force it falls";
            continue;
        }
        const float expected_speed = si::magnitude(c.start_velocity) * std::pow(kDamping, float(n));
        // The tolerance has a fixed part because the expected speed is 0 when starting at rest,
        // and a purely relative one would then allow no rounding at all.
        EXPECT_NEAR(si::magnitude(h.body.velocity()), expected_speed, 1e-3f + 1e-3f * expected_speed);
        h.steps(400);
        EXPECT_LT(si::magnitude(h.body.velocity()), 1e-3f) << "at rest";
        if (c.start_velocity == Vec3(0.0f)) {
            EXPECT_NEAR(h.position().y, y0, 1e-3f) << "no sinking";
        }
    }
}

TEST(HeliFlight, ClimbRaisesTheForceButTheSpoolUpCapsItInTheSameStep) {
    HeliWorld h;
    h.steps(1);
    const float full = h.ctl.maxEngineForce;
    ASSERT_GT(full, 0);
    // The climb check needs the engine already at its full force here, or the cap could not be
    // told from an ordinary rise.
    ASSERT_FLOAT_EQ(h.ctl.curEngineForce, full);
    h.hold(Key::Y);
    const float thrust = vertical_thrust(h);
    // The raise is 0.02 * 10 = 0.2, which the factor 1.3 turns into 0.26 of thrust. The tolerance
    // of 0.05 is well below that, so a cap applied before the push would fail here.
    EXPECT_NEAR(thrust, (full + float(kStep) * 10) * 1.3f, 0.05f) << "the climb pushes with the raised force";
    EXPECT_FLOAT_EQ(h.ctl.curEngineForce, full) << "and the step ends at full force again";
}

// At 0.6 of the full force the climb pushes with 0.6 * 1.3 of it, plus its raise, while the
// descent pushes down with 1.3 times the full force. Both keys still move the current force, by
// 0.2 up or down.
TEST(HeliFlight, DescentPushesWithTheFullForceWhateverTheCurrentOne) {
    struct Case {
        Key key;
        float thrust_per_full;  // of the full force, less the climb's 0.2 raise
        float force_after;      // of the full force
    };
    for (const Case& c : {Case{Key::Y, 0.6f * 1.3f, 0.6f}, Case{Key::H, -1.3f, 0.6f}}) {
        SCOPED_TRACE(si::key_name(c.key));
        HeliWorld h;
        h.steps(1);
        const float full = h.ctl.maxEngineForce;
        h.ctl.stopEngine = true;  // keeps the current force where the test puts it
        h.ctl.curEngineForce = 0.6f * full;
        h.hold(c.key);
        // The change in the current force in one step, +0.2 for Y and -0.2 for H. It enters the
        // expected thrust for Y alone, since the descent does not push with the current force.
        const float raise = c.key == Key::Y ? float(kStep) * 10 : -float(kStep) * 10;
        const float thrust = vertical_thrust(h);
        EXPECT_NEAR(thrust, c.thrust_per_full * full + (c.key == Key::Y ? raise * 1.3f : 0.0f), 0.05f);
        EXPECT_NEAR(h.ctl.curEngineForce, c.force_after * full + raise, 1e-3f);
    }
}

TEST(HeliFlight, AVehicleThatSankPushesHarderByTwelveTimesTheDrop) {
    struct Case {
        const char* name;
        float vertical_speed;
        bool boosted;
    };
    for (const Case& c : {Case{"sinking", -5, true}, Case{"rising", 5, false}}) {
        SCOPED_TRACE(c.name);
        HeliWorld h;
        h.steps(1);
        // The drop that counts is the one made in the step before the climb, so the body gets its
        // speed first, moves for one step without keys, and Y goes down afterwards.
        h.body.set_velocity(Vec3(0, c.vertical_speed, 0));
        const float before = h.position().y;
        h.steps(1);
        const float drop = before - h.position().y;
        ASSERT_EQ(drop > 0, c.boosted);
        h.hold(Key::Y);
        const float full = h.ctl.maxEngineForce;
        // Sinking at 5 for one step is a drop of about 0.1, which adds about 1.2 to the force
        // before the factor 1.3. A rise gives a negative drop, which counts as 0 and does not
        // weaken the climb.
        const float s = c.boosted ? 12 * drop : 0.0f;
        EXPECT_NEAR(vertical_thrust(h), (s + full + float(kStep) * 10) * 1.3f, 0.05f);
    }
}

TEST(HeliFlight, ForwardBeatsBackwardAndBothSidewaysCancel) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        float forward_sign, right_sign;  // of the velocity along the vehicle's axes
    };
    const Case cases[] = {
        {"forward", {Key::W}, 1, 0},
        {"backward", {Key::S}, -1, 0},
        {"forward and backward", {Key::W, Key::S}, 1, 0},
        {"right", {Key::J}, 0, 1},
        {"left", {Key::G}, 0, -1},
        {"right and left", {Key::J, Key::G}, 0, 0},
    };
    // Each run gets a fresh world and the same number of steps, so final velocities can be
    // compared between key sets. The vehicle is never turned, so forward is world +z and right is
    // world +x.
    auto fly = [](const std::vector<Key>& keys) {
        HeliWorld h;
        h.steps(1);
        for (Key k : keys) h.hold(k);
        h.steps(50);
        return h.body.velocity();
    };
    const Vec3 forward_only = fly({Key::W});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 v = fly(c.keys);
        EXPECT_NEAR(v.y, 0, 1e-3f);
        if (c.forward_sign == 0) {
            EXPECT_NEAR(v.z, 0, 1e-3f);
        } else {
            EXPECT_GT(v.z * c.forward_sign, 2);
        }
        if (c.right_sign == 0) {
            EXPECT_NEAR(v.x, 0, 1e-3f);
        } else {
            EXPECT_GT(v.x * c.right_sign, 2);
        }
        // With W and S together the velocity must equal that of W alone, not just point forward: S
        // may take nothing away. The J and G pair has a forward sign of 0 and is left out.
        if (c.keys.size() == 2 && c.forward_sign != 0) {
            EXPECT_NEAR(si::distance(v, forward_only), 0, 1e-4f);
        }
    }
}

TEST(HeliFlight, TheVisualBodyTiltsWithTheThrustAndLevelsOutAfterwards) {
    HeliWorld h;
    si::Transform& visual = h.ctl.helibody->transform();
    const float pitch = h.ctl.maxAngle;
    ASSERT_GT(pitch, 0);
    h.hold(Key::W);
    h.steps(400);
    EXPECT_NEAR(si::angle_between(visual.local_rotation(), si::euler(Vec3(pitch, 0, 0))), 0, 0.1f)
        << "nose down";
    h.hold(Key::W, false);
    h.hold(Key::J);
    h.steps(400);
    // Sideways rolls it right while the levelling, which runs whenever neither forward nor
    // backward is held, pulls it back: it settles in between.
    const float roll = si::delta_angle(0, visual.local_euler_angles().z);
    EXPECT_LT(roll, -2);
    EXPECT_GT(roll, -2.5f * pitch);
    EXPECT_NEAR(si::delta_angle(0, visual.local_euler_angles().x), 0, 0.1f);
    h.hold(Key::J, false);
    h.steps(400);
    EXPECT_NEAR(si::angle_between(visual.rotation(), h.heli.transform().rotation()), 0, 0.1f)
        << "level again";
    EXPECT_NEAR(si::angle_between(h.heli.transform().rotation(), si::quat_identity()), 0, 1e-3f)
        << "the physics body is never tilted";
}

TEST(HeliFlight, TurnsAt23DegreesASecondAndCarryOnAfterRelease) {
    struct Case {
        const char* name;
        Key key;
        int held_steps;
        float carried_rate;  // the rate kept after release, degrees per second
    };
    // The yaw of one held step in degrees: 0.02 * 20 * 2.3 * 0.5 = 0.46, so 50 steps turn 23
    // degrees. The rate kept for the release grows by the same 0.46 a step, which is why 43 steps
    // leave 19.78 and 44 leave 20.24.
    const float d = float(kStep) * 20 * 2.3f * 0.5f;
    const Case cases[] = {
        {"right, a second", Key::D, 50, 23},
        {"right, just past 20", Key::D, 44, 44 * d},  // 20.24: a plain cap at 23 leaves it
        {"left, just under 20", Key::A, 43, 43 * d},
        {"left, just past 20 jumps to 23", Key::A, 44, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeliWorld h;
        h.steps(1);
        const float sign = c.key == Key::D ? 1.0f : -1.0f;
        h.hold(c.key);
        h.steps(c.held_steps);
        EXPECT_NEAR(si::delta_angle(0, h.yaw()), sign * d * float(c.held_steps), 1e-3f);
        // Each direction keeps its rate in its own field, and both count upwards from 0. The sign
        // of the turn comes in just where the yaw is compared.
        const float rate = c.key == Key::D ? h.ctl.rightRotateAngle : h.ctl.leftRotateAngle;
        EXPECT_NEAR(rate, c.carried_rate, 1e-4f);
        h.hold(c.key, false);
        const int after = 100;
        h.steps(after);
        float carried = 0, r = c.carried_rate;
        for (int i = 0; i < after; ++i) {
            // The rate loses 2 % first and the yaw then takes the reduced rate, so the order
            // matters. Over 100 steps a rate of 23 carries the vehicle on by about 19.5 degrees.
            r = r + (0 - r) * float(kStep);
            carried += float(kStep) * r;
        }
        EXPECT_NEAR(si::delta_angle(0, h.yaw()), sign * (d * float(c.held_steps) + carried), 1e-2f);
        EXPECT_GT(carried, 10) << "a real carry-on, not a stop";
    }
}

TEST(HeliFlight, TheEngineInterfaceTakesDegreesPerSecondAndBulletTurnsTheBodyByThatAngle) {
    HeliWorld h;
    // Without angular drag the spin set by one call stays constant, so the yaw after 50 steps is
    // simply rate times time.
    h.body.angular_drag = 0;
    h.steps(1);
    // Full force: the wanted spin is -1000 degrees per second, reached by 2 % in one call.
    h.ctl.RotateAround(1000);
    EXPECT_NEAR(h.body.angular_velocity().y, -20, 1e-3f);
    h.steps(50);
    EXPECT_NEAR(si::delta_angle(0, h.yaw()), -20, 0.05f) << "one second at -20 degrees per second";

    h.ctl.curEngineForce = 0;
    h.ctl.stopEngine = true;
    // The spin from the first call is still on the body and has to be cleared, or the check for no
    // spin would see the old -20.
    h.body.set_angular_velocity(Vec3(0.0f));
    h.ctl.RotateAround(1000);
    EXPECT_EQ(h.body.angular_velocity(), Vec3(0.0f)) << "no spin without engine force";
}

TEST(HeliFlight, TheCeilingPullsTheVehicleDownFromTheFirstStepsHeightOnThenFrom129_4) {
    struct Case {
        const char* name;
        float height;
        float first_ceiling;
        float pulled_to;  // the downward speed aimed at in the first step; 0: no pull
    };
    const Case cases[] = {
        {"the field's ceiling, first step only", 20, 5, 15},
        {"above 129.4", 140, 200, 0},  // 200 holds the first step; the second pulls
        {"below 129.4", 120, 129.4f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeliWorld h(Vec3(0, c.height, 0));
        // The field has to be set before the first step, because that step still uses it and then
        // replaces it with kCeiling. At height 20 with a ceiling of 5 the pull aims at 20 - 5 = 15
        // downwards, and the body ends the step at -15 * 0.04 * 0.98 = -0.588.
        h.ctl.maxHeight = c.first_ceiling;
        h.steps(1);
        EXPECT_FLOAT_EQ(h.ctl.maxHeight, simpleHeliController::kCeiling);
        // From rest the steering to a downward speed of `pulled_to` takes 2 x 2 % of it.
        EXPECT_NEAR(h.body.velocity().y, -c.pulled_to * 2 * float(kStep) * kDamping, 1e-3f);
        const float v1 = h.body.velocity().y;
        h.steps(1);
        // At 140 the vehicle is about 10.6 above the ceiling now in force, so the second step
        // pulls. The case at 20 is far below it and keeps 0.98 of the speed it got in the first
        // step.
        const float above = h.position().y - simpleHeliController::kCeiling;
        if (above > 0) {
            EXPECT_LT(h.body.velocity().y, v1 - 0.1f) << "pulled down";
        } else {
            EXPECT_NEAR(h.body.velocity().y, kDamping * v1, 1e-3f) << "only damped";
        }
    }
    HeliWorld high(Vec3(0, 140, 0));
    high.steps(500);
    EXPECT_NEAR(high.position().y, simpleHeliController::kCeiling, 0.5f) << "settles at the ceiling";
}

TEST(HeliFlight, HeldOnThePadUntilTheFirstClimbAndDeadOnlyDamps) {
    HeliWorld held(Vec3(0, 5, 0), false);
    ASSERT_TRUE(held.ctl.initStateFlag);
    // Forward alone must not release the hold; the climb key further down does, and it also makes
    // the body dynamic.
    held.hold(Key::W);
    held.steps(30);
    EXPECT_NEAR(si::distance(held.position(), Vec3(0, 5, 0)), 0, 1e-4f) << "held still";
    held.hold(Key::W, false);
    held.hold(Key::Y);
    held.steps(30);
    EXPECT_FALSE(held.ctl.initStateFlag);
    EXPECT_FALSE(held.body.is_kinematic);
    EXPECT_GT(held.position().y, 5.5f) << "climbing";

    HeliWorld dead;
    dead.ctl.dead = true;
    dead.steps(1);
    dead.hold(Key::Y);
    dead.hold(Key::W);
    // Read after the first step, so the loop starts from the speed the body really has. Each round
    // keeps 0.98 of it and adds one step of gravity, -9.8 * 0.02 = -0.196.
    float v = dead.body.velocity().y;
    const int n = 25;
    for (int i = 0; i < n; ++i) v = kDamping * v - 9.8f * float(kStep);
    dead.steps(n);
    EXPECT_NEAR(dead.body.velocity().y, v, 1e-3f) << "falls under gravity, damped, whatever the keys";
    EXPECT_NEAR(dead.body.velocity().z, 0, 1e-4f);
    EXPECT_FLOAT_EQ(dead.ctl.curEngineForce, dead.ctl.maxEngineForce);
}

TEST(HeliFlight, TheOnScreenSticksFlyItByTouchAndByMouseAndOnlyTheRightStickPaddles) {
    HeliWorld h(Vec3(0, 5, 0), false);
    si::Input& in = h.world.input();
    h.steps(1);
    auto* rider = h.ctl.PlayerAnimator.get();
    ASSERT_NE(rider, nullptr);
    ASSERT_EQ(h.ctl.PlayerAnimator.get(), h.heli.find_child("Body/Rider")->get_component<si::Animator>());
    const si::Rect left = h.stick("LeftStick").screen_area(), right = h.stick("RightStick").screen_area();
    // The two areas must lie apart in this order, or the finger and the mouse below could land on
    // the wrong stick.
    ASSERT_LT(left.center().x, right.center().x);

    // A finger on the left stick, pushed up: climb.
    in.touch_event(3, si::TouchPhase::Began, left.center());
    h.steps(1);
    // The press at the centre gets a step of its own before the drag. 0.45 of the height stays
    // just inside the area, whose edge is at 0.5.
    in.touch_event(3, si::TouchPhase::Moved, left.center() + si::Vec2(0, left.height * 0.45f));
    h.steps(30);
    EXPECT_GT(h.body.velocity().y, 1) << "climbing";
    EXPECT_FALSE(h.ctl.initStateFlag);
    EXPECT_FALSE(rider->get_bool("IsPaddling")) << "the left stick does not paddle";

    // The mouse on the right stick, dragged up: forward, paddling.
    in.pointer_position(right.center());
    in.pointer_button(0, true);
    h.steps(1);
    in.pointer_position(right.center() + si::Vec2(0, right.height * 0.45f));
    h.steps(30);
    EXPECT_GT(h.body.velocity().z, 1) << "flying forward";
    EXPECT_TRUE(rider->get_bool("IsPaddling"));

    // Let both go; the key W flies forward too, but does not paddle.
    in.pointer_button(0, false);
    in.touch_event(3, si::TouchPhase::Ended, left.center());
    h.hold(Key::W);
    h.steps(30);
    EXPECT_GT(h.body.velocity().z, 1);
    EXPECT_FALSE(rider->get_bool("IsPaddling"));
}

TEST(HeliFlight, TheFlightIsTracedEveryHalfSecondOfGameTime) {
    HeliWorld h(Vec3(1, 20, 2));
    h.world.time().set_time_scale(0.5);  // game time, not frames or real time
    h.hold(Key::W);
    for (int i = 0; i < 240; ++i) h.world.step(1.0 / 60);  // 4 s real, 2 s of game time
    std::vector<nlohmann::json> events;
    for (const std::string& line : h.trace.lines()) {
        auto e = nlohmann::json::parse(line);
        if (e["ev"] == "vehicle") events.push_back(e);
    }
    // Two seconds of game time at one event per half second give 4. Counting real time would give
    // about 8.
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["path"], "Helicopter");
        if (i > 0) {
            EXPECT_NEAR(events[i]["t"].get<double>() - events[i - 1]["t"].get<double>(), 0.5, 1e-6);
        }
    }
    // The first event must show the start position in x and y. Its z is not compared with the
    // start value, because W already drives the vehicle along z.
    EXPECT_NEAR(events[0]["x"].get<double>(), 1, 1e-3);
    EXPECT_NEAR(events[0]["y"].get<double>(), 20, 1e-3);
    EXPECT_GT(events[3]["z"].get<double>(), events[0]["z"].get<double>() + 1) << "the position moves on";
}

TEST(HeliFlight, AnUnsetFullForceIsReportedAndNothingTurnsInfinite) {
    HeliWorld h;
    // Set before the first step, so no step ever sees a valid full force. The log capture also has
    // to exist before the steps to catch the report.
    h.ctl.maxEngineForce = 0;
    si::LogCapture log;
    h.hold(Key::Y);
    h.steps(5);
    EXPECT_TRUE(
        log.contains("simpleHeliController on \"Helicopter\": maxEngineForce must be greater than 0, got 0"));
    EXPECT_EQ(h.ctl.GetEngineForceValue(), 0);
    const si::Quat blades = h.rotor("MainRotor").HeliBlades->transform().local_rotation();
    // The blades turn by the engine ratio, and dividing by a full force of 0 would put infinities
    // or NaN into their rotation for good.
    EXPECT_TRUE(std::isfinite(blades.w) && std::isfinite(blades.y)) << "the rotors stand still";
    EXPECT_GT(h.position().y, 20) << "and the climb still flies";
}

}  // namespace
}  // namespace game
