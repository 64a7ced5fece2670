/*
 * Checks when routines, coroutines owned by a component, run and when they end. The Stepper
 * component writes a line tagged with the frame number as its steps run, and the tests step a
 * World frame by frame and compare those lines or the world's count of live routines.
 * start_routine runs the body up to its first co_await before it returns, and later World steps
 * resume it. Timing tests therefore step once first, so that the start falls in frame 1 and the
 * expected frames count from there.
 */
#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// Records the scaled time at which each step of its routines ran.
class Stepper : public Component {
public:
    static constexpr const char* kTypeName = "TestStepper";
    // Timed entries read label@frame, with the frame number and not seconds, so a comparison pins
    // the exact frame in which a step ran.
    std::vector<std::string> events;

    Routine Blink(int times) {
        for (int i = 0; i < times; ++i) {
            events.push_back(fmt::format("blink{}@{}", i, world().time().frame()));
            co_await wait_seconds(0.05);
        }
        events.push_back(fmt::format("done@{}", world().time().frame()));
    }
    Routine OneFrame() {
        events.push_back(fmt::format("a@{}", world().time().frame()));
        co_await next_frame();
        events.push_back(fmt::format("b@{}", world().time().frame()));
    }
    Routine Unscaled() {
        co_await wait_unscaled_seconds(0.1);
        events.push_back(fmt::format("unscaled@{}", world().time().frame()));
    }
    Routine StopsItself() {
        events.push_back("before");
        // The stop comes while the body is still running, so the code carries on to the next
        // co_await and is not resumed from there.
        stop_routine("StopsItself");
        co_await next_frame();
        events.push_back("after");  // never reached
    }
    Routine Second() {
        co_await wait_seconds(1.0);
        events.push_back(fmt::format("second@{}", world().time().frame()));
    }
    static void describe(TypeBuilder<Stepper>& t) {
        t.routine("Blink", &Stepper::Blink);
        t.routine("OneFrame", &Stepper::OneFrame);
        t.routine("Unscaled", &Stepper::Unscaled);
        t.routine("StopsItself", &Stepper::StopsItself);
        t.routine("Second", &Stepper::Second);
    }
};

struct RoutineFixture : ::testing::Test {
    // Declaration order matters: obj and s are references obtained from w, so the world has to be
    // constructed first.
    World w;
    SceneObject& obj = w.create_object("R");
    Stepper& s = obj.add_component<Stepper>();
};

TEST_F(RoutineFixture, FirstStepRunsAtOnceAndThreeFramesFinishAFiftyMillisecondWait) {
    w.step(kFrame);  // frame 1
    ASSERT_TRUE(s.start_routine("Blink", Arg(2)));
    EXPECT_EQ(s.events, (std::vector<std::string>{"blink0@1"}));
    run_frames(w, 6);
    // 0.05 s at 1/60 s a frame is exactly three frames; floating rounding must not add a fourth.
    EXPECT_EQ(s.events, (std::vector<std::string>{"blink0@1", "blink1@4", "done@7"}));
    EXPECT_FALSE(s.routine_running("Blink"));
}

TEST_F(RoutineFixture, SixtyFramesFinishAOneSecondWait) {
    w.step(kFrame);
    s.start_routine("Second");
    run_frames(w, 59);
    EXPECT_TRUE(s.events.empty());
    w.step(kFrame);
    // The wait begins in frame 1 and needs sixty steps of 1/60 s: after 59 steps the world is at
    // frame 60 with nothing written, and the next step gives 61.
    EXPECT_EQ(s.events, (std::vector<std::string>{"second@61"}));
}

TEST_F(RoutineFixture, NextFrameWaitsExactlyOneFrame) {
    w.step(kFrame);
    s.start_routine("OneFrame");
    w.step(kFrame);
    EXPECT_EQ(s.events, (std::vector<std::string>{"a@1", "b@2"}));
}

TEST_F(RoutineFixture, ScaledWaitsStandStillAtTimeScaleZeroUnscaledOnesDoNot) {
    w.step(kFrame);
    s.start_routine("Blink", Arg(1));
    s.start_routine("Unscaled");
    w.time().set_time_scale(0);
    run_frames(w, 30);
    // The unscaled 0.1 s is six frames, so it ends at 1 + 6 = 7 although scaled time stands still.
    EXPECT_EQ(s.events, (std::vector<std::string>{"blink0@1", "unscaled@7"}));
    w.time().set_time_scale(1);
    run_frames(w, 3);
    // Thirty frozen frames end at frame 31 with the whole 0.05 s still to wait; three more frames
    // at scale 1 give 34.
    EXPECT_EQ(s.events.back(), "done@34");
}

TEST_F(RoutineFixture, StopByNameEndsEveryRoutineOfThatNameOnly) {
    s.start_routine("Blink", Arg(5));
    // A second start under the same name adds a routine and does not replace the first, hence the
    // count of three.
    s.start_routine("Blink", Arg(5));
    s.start_routine("Second");
    EXPECT_EQ(w.routines().count(), 3u);
    s.stop_routine("Blink");
    EXPECT_EQ(w.routines().count(), 1u);
    EXPECT_TRUE(s.routine_running("Second"));
    s.stop_all_routines();
    EXPECT_EQ(w.routines().count(), 0u);
}

TEST_F(RoutineFixture, ARoutineMayStopItself) {
    s.start_routine("StopsItself");
    run_frames(w, 3);
    EXPECT_EQ(s.events, (std::vector<std::string>{"before"}));
    EXPECT_EQ(w.routines().count(), 0u);
}

TEST_F(RoutineFixture, DeactivatingOrDestroyingTheObjectEndsItsRoutines) {
    s.start_routine("Second");
    // Deactivation ends the routine at once, without a step in between.
    obj.set_active(false);
    EXPECT_EQ(w.routines().count(), 0u);
    obj.set_active(true);
    s.start_routine("Second");
    w.destroy(obj);
    // For destruction the count is read only after a step.
    w.step(kFrame);
    EXPECT_EQ(w.routines().count(), 0u);
}

TEST_F(RoutineFixture, StartingOnAnInactiveObjectOrAnUnknownNameIsRefusedWithALogLine) {
    LogCapture cap;
    EXPECT_FALSE(s.start_routine("Nope"));
    EXPECT_TRUE(cap.contains("has no routine \"Nope\""));
    obj.set_active(false);
    EXPECT_FALSE(s.start_routine("Second"));
    EXPECT_TRUE(cap.contains("is inactive"));
}

}  // namespace
}  // namespace si
