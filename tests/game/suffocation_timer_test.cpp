// The breath timer in the fixture level: its "MM : SS" display, the ten damage steps over the
// countdown, the hide one second after 00 : 00, start values from 0 to past 99 minutes, a second
// enabling that goes on from where the first stopped, and a level end that stops both chains.

#include "game/player/suffocation_timer.h"

#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "kits/fps/fps_player.h"
#include "stealth_fixture.h"

namespace game {
namespace {

using test::StealthLevel;

// Runs the breath timer inside the fixture level and checks its clock, its damage and its hiding.
// The timer object loads inactive; enable() sets the seconds, notes the time and switches it on.
// Tests then step frames and read the timer and the player directly, or take exact event times
// from the trace. Those times are relative to the latest enable(), so it has to be called before
// they are read.
const char* kBreath =
    R"([{"name": "Breath", "active": false, "children": [{"name": "Clock", "components": [{"type": "Text"}]}],
                           "components": [{"type": "Suffocation_Timer", "Timer_Text": "Breath/Clock", "TimeRemaining": 60}]}])";

struct BreathRun : StealthLevel {
    double enabled_at = 0;
    BreathRun() : StealthLevel(kBreath) { frames(1); }
    Suffocation_Timer& timer() { return component<Suffocation_Timer>("Breath"); }
    si::FpsPlayer& player() { return component<si::FpsPlayer>("Player"); }
    void enable(int seconds) {
        // Written before the object is switched on, because the first clock text and the damage
        // interval are worked out on enabling. It replaces the 60 from the scene data.
        timer().TimeRemaining = seconds;
        enabled_at = w().time().time();
        find("Breath").set_active(true);
    }
    // Seconds since enabling of each trace event of that kind on the clock (texts) or of damage.
    std::vector<std::pair<double, std::string>> clock() const { return since("text", "Breath/Clock"); }
    // Damage is recognised by its log message, so a change to that wording would make this list
    // come back empty.
    std::vector<double> damage_times() const {
        std::vector<double> out;
        for (auto& [t, msg] : since("log", ""))
            if (msg.find("Player takes 10 damage") != std::string::npos) out.push_back(t);
        return out;
    }

private:
    // Reads the trace as one JSON object per line and keeps the events of one kind. An empty path
    // turns the path filter off.
    std::vector<std::pair<double, std::string>> since(const char* ev, const char* path) const {
        std::vector<std::pair<double, std::string>> out;
        for (auto& l : trace.lines()) {
            auto j = nlohmann::json::parse(l);
            if (j["ev"] != ev || (*path && j.value("path", "") != path)) continue;
            double t = j["t"].get<double>() - enabled_at;
            // Drops events from before the latest enabling. The small tolerance keeps those of the
            // enabling moment itself, whose difference may round to just below zero.
            if (t > -1e-9)
                out.emplace_back(t, j.contains("value") ? j["value"].get<std::string>() : j.value("msg", ""));
        }
        return out;
    }
};

TEST(SuffocationTimer, SixtySecondsCountDownWithTenDamageStepsAndHideOneSecondAfterZero) {
    BreathRun run;
    run.enable(60);
    EXPECT_EQ(run.timer().Damage_Time, 6);
    run.seconds(61.5);

    auto clock = run.clock();
    // The texts from 60 down to 0 make 61 entries.
    ASSERT_GE(clock.size(), 61u);
    EXPECT_NEAR(clock[0].first, 0, 1e-6);
    EXPECT_EQ(clock[0].second, "01 : 00");
    EXPECT_NEAR(clock[1].first, 1, 1e-6);
    EXPECT_EQ(clock[1].second, "00 : 59");
    EXPECT_NEAR(clock.back().first, 60, 1e-6);
    EXPECT_EQ(clock.back().second, "00 : 00");

    auto damage = run.damage_times();
    ASSERT_EQ(damage.size(), 10u);
    // 60 / 10 gives a step every 6 s, so the tenth falls at 60 s, together with 00 : 00.
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(damage[size_t(i)], 6.0 * (i + 1), 1e-6) << "step " << i;
    EXPECT_FLOAT_EQ(run.player().health, 0);

    EXPECT_FALSE(run.find("Breath").active_self());
    EXPECT_FALSE(run.find("Canvas/In_Game").active_self());
    // Hidden at 61 s, not before.
    for (auto& l : run.trace.lines()) {
        auto j = nlohmann::json::parse(l);
        if (j["ev"] == "active" && j["path"] == "Breath" && j["value"] == false) {
            EXPECT_NEAR(j["t"].get<double>() - run.enabled_at, 61, 1e-6);
        }
    }
}

TEST(SuffocationTimer, StartValuesGiveTheirFirstTextAndDamageInterval) {
    struct Case {
        int seconds;
        const char* first;
        int damage_time;
    };
    // The interval is a tenth of the start value with the fraction dropped: 95 gives 9 and 5 gives
    // 0. Minutes are not carried into hours: 60061 = 1001 * 60 + 1.
    const Case cases[] = {
        {95, "01 : 35", 9},     {5, "00 : 05", 0},       {0, "00 : 00", 0},
        {5999, "99 : 59", 599}, {6000, "100 : 00", 600}, {60061, "1001 : 01", 6006},
    };
    for (const Case& c : cases) {
        BreathRun run;
        run.enable(c.seconds);
        EXPECT_EQ(run.timer().Damage_Time, c.damage_time) << c.seconds;
        ASSERT_FALSE(run.clock().empty());
        EXPECT_EQ(run.clock().front().second, c.first) << c.seconds;
    }
}

TEST(SuffocationTimer, UnderTenSecondsTheDamageFallsEveryFrame) {
    for (int start : {0, 9}) {
        BreathRun run;
        run.enable(start);
        // An interval of 0 makes each damage wait last a single frame, so four frames cost 4 * 10
        // health.
        run.frames(4);
        EXPECT_FLOAT_EQ(run.player().health, 60) << start << ": four frames, four steps";
        run.frames(6);
        EXPECT_TRUE(run.player().dead()) << start;
    }
    BreathRun zero;
    zero.enable(0);
    // A countdown from zero still shows 00 : 00 for its full second: at frame 59 the object is up,
    // at 60 it is hidden.
    zero.frames(59);
    EXPECT_TRUE(zero.find("Breath").active_self());
    zero.frames(1);
    EXPECT_FALSE(zero.find("Breath").active_self()) << "hidden one second after 00 : 00";
    EXPECT_FALSE(zero.find("Canvas/In_Game").active_self());
}

TEST(SuffocationTimer, EnablingAgainGoesOnFromTheSecondsLeft) {
    BreathRun run;
    run.enable(60);
    // Ten ticks have passed, but only the damage at 6 s; the next was due at 12 s.
    run.seconds(10.5);
    run.find("Breath").set_active(false);
    EXPECT_EQ(run.timer().TimeRemaining, 50);
    const float health = run.player().health;
    EXPECT_FLOAT_EQ(health, 90);
    run.seconds(20);
    EXPECT_FLOAT_EQ(run.player().health, health) << "stopped while disabled";
    EXPECT_EQ(run.timer().TimeRemaining, 50);

    run.enable(run.timer().TimeRemaining);
    // The interval is worked out anew from the 50 seconds left, so it is 5 now and no longer 6.
    EXPECT_EQ(run.timer().Damage_Time, 5);
    EXPECT_EQ(run.component<si::Text>("Breath/Clock").text(), "00 : 50");
    // One new interval: the damage wait starts afresh, and the part already waited before the
    // break is not credited.
    run.seconds(5);
    EXPECT_FLOAT_EQ(run.player().health, 80);
    EXPECT_EQ(run.timer().TimeRemaining, 45);
}

TEST(SuffocationTimer, ALevelEndStopsBothChainsAfterTheirCurrentStep) {
    BreathRun run;
    run.enable(60);
    // The clock reads 00 : 57 here, with the next tick due at 4 s and the first damage at 6 s.
    run.seconds(3.5);
    GameManager::shared().GameOver = true;
    run.seconds(20);
    EXPECT_EQ(run.timer().TimeRemaining, 56) << "the running tick counted down once more";
    // The tick at 4 s lowers the number to 56 but stops before writing it, so the text stays one
    // second behind.
    EXPECT_EQ(run.clock().back().second, "00 : 57");
    auto damage = run.damage_times();
    ASSERT_EQ(damage.size(), 1u) << "the running damage wait still dealt its step, and no more came";
    EXPECT_NEAR(damage[0], 6, 1e-6);
    // The hide follows a countdown that reaches zero, and this one was cut off.
    EXPECT_TRUE(run.find("Breath").active_self());
}

TEST(SuffocationTimer, ClockTextPadsEachPartToTwoDigits) {
    EXPECT_EQ(Suffocation_Timer::clock_text(65), "01 : 05");
    EXPECT_EQ(Suffocation_Timer::clock_text(600), "10 : 00");
    // Division and remainder round towards zero, so -5 gives 0 minutes and -5 seconds, and "-5"
    // already fills two places.
    EXPECT_EQ(Suffocation_Timer::clock_text(-5), "00 : -05");
}

}  // namespace
}  // namespace game
