// The first-person walker on real physics: walking, crouching (and the ceiling that refuses
// standing up), swimming in water volumes, looking and jumping.

#include "kits/fps/fps_walker.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_player.h"
#include "kits/touch/on_screen_stick.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// Flat ground, and a player standing at the origin facing +Z.
struct Field {
    // Members are initialised in the order they are declared: the world must come first, and the
    // player before the head that is parented to it and the mover that is added to it.
    World world;
    SceneObject& ground = world.create_object("Ground");
    SceneObject& player = world.create_object("Player");
    SceneObject& head = world.create_object("Head", &player);
    CharacterMover& mover = player.add_component<CharacterMover>();
    FpsWalker* walker = nullptr;

    // The player is switched off while the walker is added and set up, so the head and the
    // starting crouch are in place before the walker goes live.
    explicit Field(bool start_crouched = false) {
        auto& g = ground.add_component<BoxCollider>();
        g.size = Vec3(100, 1, 100);
        ground.transform().set_position(Vec3(0, -0.5f, 0));
        // The standing eye height. Crouching is expected to lower it by 0.8 to 1.0, the same drop
        // as the capsule's from 2.0 to 1.2.
        head.transform().set_local_position(Vec3(0, 1.8f, 0));
        player.set_active(false);
        walker = &player.add_component<FpsWalker>();
        walker->head = ObjectRef(&head);
        walker->crouched = start_crouched;
        player.set_active(true);
    }
    Input& input() { return world.input(); }
    // Takes two frames, one with the key down and one with it up, so a later press counts as a new
    // one.
    void press(Key k) {
        input().key_event(k, true);
        world.step(kFrame);
        input().key_event(k, false);
        world.step(kFrame);
    }
    // Makes a solid box or a trigger zone and returns its object, so that a test can add a
    // WaterVolume or switch it off later.
    SceneObject& box(const char* name, Vec3 centre, Vec3 size, bool trigger) {
        auto& o = world.create_object(name);
        o.transform().set_position(centre);
        auto& b = o.add_component<BoxCollider>();
        b.size = size;
        b.is_trigger = trigger;
        return o;
    }
    Vec3 position() const { return player.transform().position(); }
    float yaw() const { return player.transform().euler_angles_world().y; }
};

TEST(FpsWalkerCrouch, TheKeyAndTheOperationToggleTheFlagAndTheCapsule) {
    enum class Way { KeyC, Operation };
    for (Way way : {Way::KeyC, Way::Operation}) {
        Field f;
        run_frames(f.world, 5);
        // Both ways take two frames, so the checks that follow see the same amount of elapsed
        // time.
        auto toggle = [&] {
            if (way == Way::KeyC) {
                f.press(Key::C);
            } else {
                f.player.send_message("ToggleCrouch");
                run_frames(f.world, 2);
            }
        };
        SCOPED_TRACE(way == Way::KeyC ? "key C" : "operation");
        toggle();
        EXPECT_TRUE(f.walker->crouched);
        EXPECT_FLOAT_EQ(f.mover.height, 1.2f);
        EXPECT_FLOAT_EQ(f.mover.centre.y, 0.6f);  // the feet stay on the ground
        EXPECT_FLOAT_EQ(f.head.transform().local_position().y, 1.0f);
        toggle();
        EXPECT_FALSE(f.walker->crouched);
        EXPECT_FLOAT_EQ(f.mover.height, 2.0f);
        EXPECT_FLOAT_EQ(f.head.transform().local_position().y, 1.8f);
    }
}

TEST(FpsWalkerCrouch, AFlagWrittenFromOutsideTakesEffectAndALevelMayStartCrouched) {
    Field f(true);
    f.world.step(kFrame);
    EXPECT_FLOAT_EQ(f.mover.height, 1.2f);
    // The field is written directly, without the toggle operation. The walker has to notice the
    // change in its next step and resize the capsule.
    f.walker->crouched = false;
    f.world.step(kFrame);
    EXPECT_FLOAT_EQ(f.mover.height, 2.0f);
    f.walker->crouched = true;
    f.world.step(kFrame);
    EXPECT_FLOAT_EQ(f.mover.height, 1.2f);
}

TEST(FpsWalkerCrouch, StandingUpUnderALowCeilingIsRefused) {
    Field f(true);
    // A slab 1.5 m above the ground over the start, ending at z = 2.
    f.box("Slab", Vec3(0, 1.75f, 0), Vec3(4, 0.5f, 4), false);
    run_frames(f.world, 5);
    ASSERT_TRUE(f.walker->crouched);
    // The slab's underside is at 1.75 - 0.25 = 1.5 m, so the 1.2 m crouched capsule fits beneath
    // it and the 2.0 m standing one does not.
    EXPECT_FALSE(f.walker->room_to_stand());

    LogCapture log;
    f.player.send_message("ToggleCrouch");
    run_frames(f.world, 2);
    // A refused toggle leaves the flag set. This differs from the direct write below, where the
    // flag is already false while the capsule waits for room.
    EXPECT_TRUE(f.walker->crouched);
    EXPECT_FLOAT_EQ(f.mover.height, 1.2f);
    EXPECT_TRUE(log.contains("Player cannot stand up here"));

    // Told to stand from outside, the walker stays low until it is out from under the slab.
    f.walker->crouched = false;
    run_frames(f.world, 5);
    EXPECT_FLOAT_EQ(f.mover.height, 1.2f);
    f.input().axis_override("Vertical", 1);
    // At the crouched speed of 2 m/s, 1.5 s covers about 3 m, enough to bring the capsule clear of
    // the slab's edge at z = 2.
    run_frames(f.world, 90);
    EXPECT_GT(f.position().z, 2.5f);
    EXPECT_FLOAT_EQ(f.mover.height, 2.0f);
    EXPECT_FALSE(f.walker->crouched);
}

TEST(FpsWalkerCrouch, ATriggerOverheadIsNoCeiling) {
    Field f(true);
    // The same place and size as the slab in the previous test, but a trigger, so only that
    // difference can let the player stand up.
    f.box("Zone", Vec3(0, 1.75f, 0), Vec3(4, 0.5f, 4), true);
    run_frames(f.world, 5);
    f.player.send_message("ToggleCrouch");
    run_frames(f.world, 2);
    EXPECT_FALSE(f.walker->crouched);
    EXPECT_FLOAT_EQ(f.mover.height, 2.0f);
}

TEST(FpsWalkerMove, TheAxesWalkAtWalkSpeedOrCrouchSpeed) {
    struct Case {
        bool crouched;
        const char* axis;
        Vec3 direction;
        float speed;
    };
    const Case cases[] = {
        {false, "Vertical", {0, 0, 1}, 4},
        {false, "Horizontal", {1, 0, 0}, 4},
        {true, "Vertical", {0, 0, 1}, 2},
    };
    for (const Case& c : cases) {
        Field f(c.crouched);
        // Ten frames let the player settle on the ground before the start position is taken.
        run_frames(f.world, 10);
        Vec3 start = f.position();
        f.input().axis_override(c.axis, 1);
        run_frames(f.world, 60);
        Vec3 moved = f.position() - start;
        SCOPED_TRACE(testing::Message() << c.axis << (c.crouched ? " crouched" : " standing"));
        // Sixty frames are one second, so the distance along the axis equals the speed in metres
        // per second. Direction must have unit length for this projection to hold.
        EXPECT_NEAR(dot(moved, c.direction), c.speed, 0.1f * c.speed);
        // What remains after removing the wanted direction is sideways drift and any change in
        // height.
        EXPECT_NEAR(magnitude(moved - c.direction * dot(moved, c.direction)), 0, 0.05f);
        EXPECT_TRUE(f.walker->grounded());
    }
}

TEST(FpsWalkerMove, JumpingLeavesTheGroundButNotWhileCrouched) {
    for (bool crouched : {false, true}) {
        Field f(crouched);
        run_frames(f.world, 10);
        float y0 = f.position().y;
        f.input().key_event(Key::Space, true);
        float top = y0;
        // With 5 m/s upwards the top comes after 5 / 9.81 = 0.51 s, about 30 frames, so the loop
        // ends near the peak. The key is then released in mid-air, before a landing could start a
        // second jump.
        for (int i = 0; i < 30; ++i) {
            f.world.step(kFrame);
            top = std::max(top, f.position().y);
        }
        f.input().key_event(Key::Space, false);
        run_frames(f.world, 90);
        SCOPED_TRACE(crouched ? "crouched" : "standing");
        if (crouched) {
            EXPECT_NEAR(top, y0, 0.01f);
        } else {
            // v^2 / 2g with 5 m/s and 9.81 m/s^2 is about 1.27 m.
            EXPECT_NEAR(top - y0, 1.27f, 0.15f);
        }
        EXPECT_NEAR(f.position().y, y0, 0.02f) << "back on the ground";
        EXPECT_TRUE(f.walker->grounded());
    }
}

TEST(FpsWalkerSwim, SwimmingIsTrueOnlyInsideAWaterVolume) {
    Field f;
    f.box("Pond", Vec3(0, 1, 6), Vec3(6, 3, 4), true).add_component<WaterVolume>();  // z 4 to 8
    f.box("Mist", Vec3(0, 1, 12), Vec3(6, 3, 2), true);                              // z 11 to 13, not water
    run_frames(f.world, 5);
    LogCapture log;
    f.input().axis_override("Vertical", 1);
    // The three ranges keep clear of the pond's edges at z = 4 and 8, so the exact frame of
    // entering or leaving does not matter. The last one takes in the mist, a trigger without a
    // WaterVolume.
    bool swam_at_6 = false, swam_beyond = false, swam_before = false;
    // About 10 m of walking at 4 m/s and 4 m of swimming at 3 m/s take some 3.8 s, inside the
    // limit of 300 frames, or 5 s.
    for (int i = 0; i < 300 && f.position().z < 14; ++i) {
        f.world.step(kFrame);
        float z = f.position().z;
        if (z < 3) swam_before |= f.walker->swimming();
        if (z > 5.5f && z < 6.5f) swam_at_6 |= f.walker->swimming();
        if (z > 9.5f) swam_beyond |= f.walker->swimming();
    }
    ASSERT_GE(f.position().z, 14) << "the walk got through";
    EXPECT_FALSE(swam_before);
    EXPECT_TRUE(swam_at_6);
    EXPECT_FALSE(swam_beyond);
    // Exactly one message of each kind shows that the state does not flicker at the water's edge
    // and does not start again in the mist.
    int starts = 0, stops = 0;
    for (auto& l : log.lines()) {
        starts += l.message == "Player starts swimming";
        stops += l.message == "Player stops swimming";
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
}

TEST(FpsWalkerSwim, InWaterThereIsNoGravityAndTheViewSteersInThreeDimensions) {
    Field f;
    auto& lake = f.box("Lake", Vec3(0, 20, 0), Vec3(30, 20, 30), true);  // y 10 to 30
    lake.add_component<WaterVolume>();
    f.player.transform().set_position(Vec3(0, 15, 0));
    // Under gravity a second would drop the player almost 5 m, so the 1 cm tolerance below clearly
    // tells floating from falling.
    run_frames(f.world, 60);
    ASSERT_TRUE(f.walker->swimming());
    EXPECT_NEAR(f.position().y, 15, 0.01f) << "floats";

    // Looking 30 degrees down and swimming ahead goes down as well as forwards.
    f.input().axis_override("Mouse Y", -7.5f);  // 15 degrees of pitch per frame, look_sensitivity 2
    run_frames(f.world, 2);
    // An override holds until it is changed. Without this reset the view would go on pitching
    // during the swim.
    f.input().axis_override("Mouse Y", 0);
    // Positive pitch looks down: two frames at 15 degrees each give 30.
    EXPECT_NEAR(f.walker->pitch(), 30, 1e-3);
    Vec3 start = f.position();
    f.input().axis_override("Vertical", 1);
    run_frames(f.world, 60);
    Vec3 moved = f.position() - start;
    EXPECT_NEAR(magnitude(moved), 3, 0.15f);  // swim_speed
    // Swimming along a view 30 degrees down gives y / z = -tan 30, about -0.58.
    EXPECT_NEAR(moved.y / moved.z, -std::tan(30 * deg2rad), 0.03f);

    // Out of the water he falls.
    f.input().axis_override("Vertical", 0);
    // Switching the lake off takes away the water without moving the player. Half a second of free
    // fall is about 1.2 m, just over the 1 m asked for below.
    lake.set_active(false);
    float y = f.position().y;
    run_frames(f.world, 30);
    EXPECT_FALSE(f.walker->swimming());
    EXPECT_LT(f.position().y, y - 1);
}

TEST(FpsWalkerLook, PointerAndRightHalfTouchDragsTurnTheView) {
    struct Case {
        const char* what;
        float x0;  // where the finger goes down; 0: pointer axis instead
        float yaw;
    };
    const Case cases[] = {
        {"Mouse X", 0, 10},                    // 5 units x 2 degrees
        {"drag on the right half", 1000, 10},  // 50 pixels x 0.2 degrees
        {"drag on the left half", 200, 0},
    };
    // The finger positions rely on the default screen width, which must put x = 200 in the left
    // half and x = 1000 in the right.
    for (const Case& c : cases) {
        Field f;
        run_frames(f.world, 2);
        float yaw0 = f.yaw();
        if (c.x0 == 0) {
            f.input().axis_override("Mouse X", 5);
            // One frame only, since the axis would turn the view again in each further frame it
            // stayed set.
            f.world.step(kFrame);
            f.input().axis_override("Mouse X", 0);
        } else {
            f.input().touch_event(0, TouchPhase::Began, Vec2(c.x0, 300));
            f.world.step(kFrame);
            f.input().touch_event(0, TouchPhase::Moved, Vec2(c.x0 + 50, 300));
            f.world.step(kFrame);
            f.input().touch_event(0, TouchPhase::Ended, Vec2(c.x0 + 50, 300));
        }
        run_frames(f.world, 2);
        // delta_angle compares the headings across the wrap at 360 degrees, which plain
        // subtraction would get wrong.
        EXPECT_NEAR(delta_angle(yaw0, f.yaw()), c.yaw, 1e-3) << c.what;
    }
}

TEST(FpsWalkerLook, AStickOnTheRightHalfKeepsItsFingerAndPitchIsClamped) {
    Field f;
    auto& stick_obj = f.world.create_object("LookStick");
    auto& stick = stick_obj.add_component<OnScreenStick>();
    stick.area = Vec4(0.5f, 0, 0.5f, 0.5f);
    // Own axis names keep this stick from feeding the Horizontal and Vertical axes that make the
    // player walk.
    stick.horizontal_axis = "StickX";
    stick.vertical_axis = "StickY";
    run_frames(f.world, 2);
    float yaw0 = f.yaw();
    f.input().touch_event(3, TouchPhase::Began, Vec2(1000, 100));
    f.world.step(kFrame);
    f.input().touch_event(3, TouchPhase::Moved, Vec2(1080, 100));
    run_frames(f.world, 2);
    EXPECT_TRUE(stick.is_held());
    // A free drag of 80 pixels at 0.2 degrees each would turn the view by 16 degrees. No turn
    // means the walker left the stick's finger alone.
    EXPECT_NEAR(delta_angle(yaw0, f.yaw()), 0, 1e-3);

    // 500 units at 2 degrees each ask for 1000 degrees in a frame, far past either limit. Pushing
    // Mouse Y up gives negative pitch.
    f.input().axis_override("Mouse Y", 500);
    run_frames(f.world, 2);
    EXPECT_FLOAT_EQ(f.walker->pitch(), -80);
    f.input().axis_override("Mouse Y", -500);
    run_frames(f.world, 2);
    EXPECT_FLOAT_EQ(f.walker->pitch(), 80);
    // The pitch must reach the head's local rotation as well as the walker's own number.
    EXPECT_NEAR(angle_between(f.head.transform().local_rotation(), euler(Vec3(80, 0, 0))), 0, 1e-2);
}

TEST(FpsWalkerControls, ADeadOrPausedPlayerIsNeitherMovedNorTurned) {
    enum class State { Alive, Dead, Paused };
    for (State state : {State::Alive, State::Dead, State::Paused}) {
        // Each state gets a fresh world and the same input, so the state alone decides the
        // outcome.
        Field f;
        auto& player = f.player.add_component<FpsPlayer>();
        run_frames(f.world, 5);
        if (state == State::Dead) player.apply_damage(100, nullptr, false);
        // The world is still stepped while paused; only its time scale is zero.
        if (state == State::Paused) f.world.time().set_time_scale(0);
        Vec3 start = f.position();
        float yaw0 = f.yaw();
        f.input().axis_override("Mouse X", 5);
        f.world.step(kFrame);
        f.input().axis_override("Mouse X", 0);
        f.input().axis_override("Vertical", 1);
        run_frames(f.world, 30);
        SCOPED_TRACE(int(state));
        bool free = state == State::Alive;
        // Comparing with free checks both directions in one line. Alive, the player walks about 2
        // m and turns 10 degrees, well past both thresholds of 1.
        EXPECT_EQ(distance(f.position(), start) > 1, free);
        EXPECT_EQ(std::abs(delta_angle(yaw0, f.yaw())) > 1, free);
    }
}

}  // namespace
}  // namespace si
