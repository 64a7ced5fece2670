// autoMove: the bobbing while the helicopter is in its volume, which adds up frame by frame (so
// it depends on the frame rate), stands still below time scale 0.5, and jumps to the local
// origin when the helicopter leaves.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "game/game_types.h"
#include "game/vehicles/auto_move.h"
#include "support/spy.h"

namespace game {
namespace {

// A volume with autoMove moving a buoy that starts at local (3, 2, 0) under a float; a vehicle
// (a kinematic body) is put in or out of the volume.
struct Harbour {
    si::World w{[] {
        register_game_types();
        return si::WorldOptions{};
    }()};
    si::SceneObject& volume = w.create_object("Volume");
    si::SceneObject& float_obj = w.create_object("Float");
    si::SceneObject& buoy = w.create_object("Buoy", &float_obj);
    si::SceneObject& vehicle;
    autoMove* mover = nullptr;

    explicit Harbour(const char* vehicle_name = "Helicopter", bool up_down = false, bool right_left = true)
        : vehicle(w.create_object(vehicle_name)) {
        volume.add_component<si::BoxCollider>().is_trigger = true;
        volume.get_component<si::BoxCollider>()->size = si::Vec3(10, 10, 10);
        float_obj.transform().set_position(si::Vec3(50, 0, 0));
        buoy.transform().set_local_position(si::Vec3(3, 2, 0));
        vehicle.set_tag("Player");  // the tag does not matter
        vehicle.transform().set_position(si::Vec3(0, 100, 0));
        vehicle.add_component<si::PhysicsBody>().is_kinematic = true;
        vehicle.add_component<si::BoxCollider>();
        mover = &volume.add_component<autoMove>();
        mover->moveObj.reset(&buoy);
        mover->moveFlag = true;
        mover->upDownFlag = up_down;
        mover->rightLeftFlag = right_left;
    }
    si::Vec3 at() const { return buoy.transform().local_position(); }
    void enter() { vehicle.transform().set_position(si::Vec3(0, 0, 0)); }
    void leave() { vehicle.transform().set_position(si::Vec3(0, 100, 0)); }
};

TEST(autoMove, WithTheVehicleOutsideTheObjectIsHeldWhereItStarted) {
    Harbour h;
    si::test::run_frames(h.w, 30);
    EXPECT_EQ(h.at(), si::Vec3(3, 2, 0));
    h.buoy.transform().set_local_position(si::Vec3(9, 9, 9));  // pushed by something else
    si::test::run_frames(h.w, 1);
    EXPECT_EQ(h.at(), si::Vec3(3, 2, 0)) << "set to _position every frame";
}

TEST(autoMove, TheBobbingAddsUpPerFrameSoTheDriftGrowsWithTheFrameRate) {
    // The lowest point of the sideways drift over the first second, at two frame rates.
    auto excursion = [](double dt) {
        Harbour h;
        h.enter();
        float lowest = h.at().x, highest = h.at().x;
        float step_max = 0;
        si::Vec3 before = h.at();
        for (double t = 0; t < 1.0; t += dt) {
            h.w.step(dt);
            const si::Vec3 now = h.at();
            lowest = std::min(lowest, now.x);
            highest = std::max(highest, now.x);
            step_max = std::max(step_max, std::abs(now.x - before.x));
            EXPECT_EQ(now.y, 2.0f) << "sideways only";
            before = now;
        }
        EXPECT_TRUE(h.mover->noticeTrigger);
        EXPECT_LE(step_max, 0.5f) << "between -0.5 and +0.5 a frame";
        return std::pair(3.0f - lowest, highest - 3.0f);
    };
    auto [low60, high60] = excursion(1.0 / 60);
    auto [low30, high30] = excursion(1.0 / 30);
    // It first drifts one way (the wave starts below its middle), by some metres at 60 fps ...
    EXPECT_GT(low60, 1.0f);
    // ... and twice as far as at 30 fps, for the same second.
    EXPECT_NEAR(low60 / low30, 2.0f, 0.3f);
}

TEST(autoMove, BothFlagsMoveDiagonallyAndBelowHalfTimeScaleNothingBobs) {
    Harbour h("Helicopter", true, true);
    h.enter();
    for (int i = 0; i < 40; ++i) {
        h.w.step(1.0 / 60);
        const si::Vec3 off = h.at() - si::Vec3(3, 2, 0);
        ASSERT_FLOAT_EQ(off.x, off.y) << "frame " << i;
    }
    ASSERT_NE(h.at(), si::Vec3(3, 2, 0));
    for (double scale : {0.5, 0.25}) {
        h.w.time().set_time_scale(scale);
        const si::Vec3 held = h.at();
        si::test::run_frames(h.w, 20);
        EXPECT_EQ(h.at(), held) << "time scale " << scale;
    }
    h.w.time().set_time_scale(0.75);
    const si::Vec3 held = h.at();
    si::test::run_frames(h.w, 20);
    EXPECT_NE(h.at(), held);
}

TEST(autoMove, WhenTheVehicleLeavesTheObjectJumpsToTheLocalOriginNotBackToItsStart) {
    Harbour h;
    h.enter();
    si::test::run_frames(h.w, 20);
    h.leave();
    si::test::run_frames(h.w, 3);
    EXPECT_FALSE(h.mover->noticeTrigger);
    EXPECT_EQ(h.at(), si::Vec3(0, 0, 0));
    si::test::run_frames(h.w, 30);
    EXPECT_EQ(h.at(), si::Vec3(0, 0, 0));
}

TEST(autoMove, OnlyAnObjectNamedHelicopterCounts) {
    Harbour h("Boat");
    h.enter();
    si::test::run_frames(h.w, 30);
    EXPECT_FALSE(h.mover->noticeTrigger);
    EXPECT_EQ(h.at(), si::Vec3(3, 2, 0));
}

}  // namespace
}  // namespace game
