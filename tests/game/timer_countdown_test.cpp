// The level timer, stepped at 60 frames a second. It starts on its first frame, which is the first
// step after it is enabled (frame 1); a second is 60 frames.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/timer.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

// Steps a Timer through a world and compares its label, its time and the objects it switches with
// the frame on which each should change. Countdown fills in the timer's fields while its object is
// inactive and only then switches it on, because the timer takes its start values from them. The
// first step starts a routine that lowers the time at once and then every 60 frames, and a second
// after zero the time is up. Tests step in exact frame counts, so one frame more or less in the
// timer shows up as a failure.
struct Countdown {
    si::World w;
    si::Text& label = w.create_object("TimeText").add_component<si::Text>();
    si::SceneObject& on = w.create_object("On");
    si::SceneObject& off = w.create_object("Off");
    si::SceneObject& holder = w.create_object("Timer");
    // A pointer, since the component can only be added in the constructor body, after its object
    // has been made inactive.
    Timer* timer = nullptr;

    explicit Countdown(int start) {
        on.set_active(false);
        holder.set_active(false);
        timer = &holder.add_component<Timer>();
        timer->text.reset(&label);
        timer->startTime = start;
        timer->ObjectsToActivate = {si::ObjectRef(&on)};
        timer->ObjectsToDeActivate = {si::ObjectRef(&off)};
        holder.set_active(true);
    }
    // True only when both lists have been switched, so half a switch does not count.
    bool switched() const { return on.active_self() && !off.active_self(); }
};

// A text and the frame it first appeared on. Equality and the stream operator let a whole list be
// compared in one check and printed readably when it differs.
struct ShownClock {
    int frame;
    std::string text;
    bool operator==(const ShownClock&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ShownClock& s) {
    return os << s.frame << ":\"" << s.text << '"';
}

TEST(TimerCountdown, FromThreeItReadsTwoOneZeroASecondApartAndSwitchesASecondAfterZero) {
    Countdown c(3);
    std::vector<ShownClock> seen;
    int switched_at = -1;
    // 200 frames run past the expected end at 181, so a further change of text would be caught as
    // well.
    for (int f = 1; f <= 200; ++f) {
        c.w.step(si::test::kFrame);
        // Only changes are kept; the first frame is always recorded, whatever the label reads.
        if (seen.empty() || c.label.text() != seen.back().text) seen.push_back({f, c.label.text()});
        // Holds the first frame on which both lists were switched; -1 means it has not happened.
        if (c.switched() && switched_at < 0) switched_at = f;
    }
    // The count is lowered before it is written, so a start of 3 first shows 2. The changes are 60
    // frames apart: 1, 61, 121, and the switch follows at 181.
    EXPECT_EQ(seen, (std::vector<ShownClock>{{1, "0:2"}, {61, "0:1"}, {121, "0:0"}}));
    EXPECT_EQ(switched_at, 181);
    EXPECT_TRUE(c.timer->GameEnd);
    EXPECT_EQ(c.timer->time, 0);
}

TEST(TimerCountdown, MinutesAndSecondsArePlainDecimals) {
    // Minutes are not carried into hours and seconds get no leading zero: 65 is 1:5 and 3661 is
    // 61:1.
    const std::pair<int, const char*> cases[] = {{65, "1:5"},   {59, "0:59"},    {0, "0:0"},
                                                 {600, "10:0"}, {3599, "59:59"}, {3661, "61:1"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(Timer::clock_text(seconds), text) << seconds;
}

TEST(TimerCountdown, FromZeroNothingIsWrittenAndTheTimeIsUpOnTheFirstFrame) {
    Countdown c(0);
    EXPECT_FALSE(c.switched());
    // A start of 0 waits for no second at all: the switch comes on this one step and the label is
    // left alone.
    c.w.step(si::test::kFrame);
    EXPECT_TRUE(c.switched());
    EXPECT_EQ(c.label.text(), "");
}

TEST(TimerCountdown, AfterTheLevelEndedItCountsOnButSwitchesNothing) {
    Countdown c(2);
    run_frames(c.w, 1);
    GameManager::shared().GameOver = true;
    run_frames(c.w, 60);
    EXPECT_EQ(c.label.text(), "0:0");
    // Without the ended level the switch would come at frame 121; this runs to frame 181 to show
    // that it does not.
    run_frames(c.w, 120);
    EXPECT_FALSE(c.switched());
    EXPECT_FALSE(c.timer->GameEnd);
}

TEST(TimerCountdown, ALevelThatEndedBeforeTheStartShowsNothing) {
    si::World w;
    GameManager::shared().GameOver = true;
    auto& label = w.create_object("T").add_component<si::Text>();
    auto& holder = w.create_object("Timer");
    holder.set_active(false);
    auto& timer = holder.add_component<Timer>();
    timer.text.reset(&label);
    timer.startTime = 5;
    holder.set_active(true);
    // A count from 5 would be over by frame 301, so 400 frames leave no doubt that none was
    // started.
    run_frames(w, 400);
    EXPECT_EQ(label.text(), "");
    // The start value has been taken over, but no routine has lowered it.
    EXPECT_EQ(timer.time, 5);
    EXPECT_FALSE(timer.routine_running("timer"));
}

TEST(TimerCountdown, StartingAgainWhileCountingMakesTwoCountsThatFallByTwoASecond) {
    Countdown c(10);
    run_frames(c.w, 30);
    EXPECT_EQ(c.timer->time, 9);
    c.timer->StartTimer();  // frame 30: back to 10, and a second routine writes 9 at once
    EXPECT_EQ(c.timer->time, 9);
    int before = c.timer->time;
    // The first routine ticks at frames 61, 121 and 181, the second at 90, 150 and 210. Each
    // stretch of 60 frames holds one tick of both, so the shared time goes 9, 7, 5, 3.
    for (int second = 1; second <= 3; ++second) {
        run_frames(c.w, 60);
        EXPECT_EQ(c.timer->time, before - 2 * second) << second;
    }
    EXPECT_EQ(c.label.text(), Timer::clock_text(c.timer->time));
}

TEST(TimerCountdown, StopTimerShowsTheScoreAndEndsTheCount) {
    Countdown c(45);
    run_frames(c.w, 1 + 120);  // 44, 43, 42
    EXPECT_EQ(c.timer->time, 42);
    c.timer->StopTimer();
    EXPECT_EQ(c.label.text(), "Score: 42");
    // Ten more seconds would show a count still running, since it would write over the score.
    run_frames(c.w, 600);
    EXPECT_EQ(c.label.text(), "Score: 42");
    EXPECT_EQ(c.timer->time, 42);
    EXPECT_FALSE(c.switched());
}

TEST(TimerCountdown, EndTimeRunsOnce) {
    Countdown c(1);
    run_frames(c.w, 61);
    ASSERT_TRUE(c.switched());
    // The objects are put back by hand, so a second run of EndTime would be seen switching them
    // again.
    c.on.set_active(false);
    c.off.set_active(true);
    c.timer->EndTime();
    EXPECT_FALSE(c.on.active_self());
    EXPECT_TRUE(c.off.active_self());
}

TEST(TimerCountdown, AtTimeScaleZeroTheCountdownStandsStill) {
    Countdown c(3);
    run_frames(c.w, 1);
    c.w.time().set_time_scale(0);
    run_frames(c.w, 600);
    EXPECT_EQ(c.label.text(), "0:2");
    c.w.time().set_time_scale(1);
    // The wait was begun on frame 1 and gained nothing while time stood still, so it still needs
    // its full 60 frames: 59 are not enough, one more is.
    run_frames(c.w, 59);
    EXPECT_EQ(c.label.text(), "0:2");
    run_frames(c.w, 1);
    EXPECT_EQ(c.label.text(), "0:1");
}

TEST(TimerCountdown, BadSetUpIsNamedAndNothingCrashes) {
    si::World w;
    si::LogCapture log;  // after the world: it captures the world's log
    auto& holder = w.create_object("Hud");
    holder.set_active(false);
    auto& timer = holder.add_component<Timer>();
    timer.startTime = -4;
    // One entry that points to nothing; the message names it by its index, 0.
    timer.ObjectsToActivate = {si::ObjectRef()};
    holder.set_active(true);
    run_frames(w, 2);
    EXPECT_TRUE(log.contains("Timer on \"Hud\": text is not set"));
    EXPECT_TRUE(log.contains("Timer on \"Hud\": startTime -4 is below 0"));
    EXPECT_TRUE(log.contains("Timer on \"Hud\": ObjectsToActivate[0] is not set"));
    // A negative start does not count down: the time is up within the two frames.
    EXPECT_TRUE(timer.GameEnd);
    timer.StopTimer();  // no label: nothing to write, no crash
}

}  // namespace
}  // namespace game
