// The first-person demo scene played headless through the real binary: the player walks into the
// pond and swims across, then breaks the crate with two stones (one by the key, one by the button).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_game.h"

namespace si {
namespace {

using test::events;
using test::read_trace;
using test::run_game;
using test::TempFolder;

std::filesystem::path input_script() {
    return std::filesystem::path(SI_TESTS_DIR) / "e2e" / "data" / "fps_demo_input.json";
}

std::vector<nlohmann::json> run_fps_demo(const TempFolder& tmp, const std::string& name) {
    auto trace = tmp.path / (name + ".jsonl");
    auto r = run_game(
        {"--headless", "--scene", test::assets_dir() + "/scenes/fps_demo.json", "--seconds", "12", "--input",
         input_script().string(), "--trace", trace.string(), "--data-dir", (tmp.path / "data").string()},
        tmp.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_trace(trace);
}

// Log lines of the run whose message is exactly `msg`.
std::vector<nlohmann::json> log_lines(const std::vector<nlohmann::json>& trace, const std::string& msg) {
    return events(trace, "log", {{"msg", msg}});
}

double at(const nlohmann::json& e) {
    return e["t"].get<double>();
}

TEST(FpsDemoScene, ThePlayerSwimsAcrossThePondAndBreaksTheCrateWithStones) {
    TempFolder tmp;
    auto trace = run_fps_demo(tmp, "t");
    ASSERT_EQ(events(trace, "scene", {{"op", "loaded"}, {"name", "FpsDemo"}}).size(), 1u);

    // Walking from 0.5 s at 4 m/s, the capsule reaches the pond (z 6) before 2 s; swimming at
    // 3 m/s it is out again (z 12) about 2.3 s later.
    auto in = log_lines(trace, "Player starts swimming");
    auto out = log_lines(trace, "Player stops swimming");
    ASSERT_EQ(in.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(at(in[0]), 1.9, 0.1);
    EXPECT_NEAR(at(out[0]) - at(in[0]), 2.3, 0.15);

    auto throws = log_lines(trace, "Player throws Stone(Clone)");
    ASSERT_EQ(throws.size(), 2u);
    EXPECT_NEAR(at(throws[0]), 5.0, 0.05);
    EXPECT_NEAR(at(throws[1]), 6.0, 0.05);

    // Each stone takes 60 of the crate's 100 hit points: the second one breaks it, once.
    auto first_hit = log_lines(trace, "Crate takes 60 damage (hit points 40)");
    auto breaks = log_lines(trace, "Crate breaks");
    ASSERT_EQ(first_hit.size(), 1u);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_GT(at(first_hit[0]), at(throws[0]));
    EXPECT_LT(at(first_hit[0]), at(throws[1]));
    EXPECT_GT(at(breaks[0]), at(throws[1]));
    auto debris = events(trace, "active", {{"path", "Crate/Debris"}, {"value", true}});
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(at(debris[0]), at(breaks[0]));

    // The crouch key lowers and raises him; the stones, once lying still, are cleared away.
    EXPECT_EQ(log_lines(trace, "Player crouches").size(), 1u);
    EXPECT_EQ(log_lines(trace, "Player stands up").size(), 1u);
    EXPECT_EQ(events(trace, "destroy", {{"path", "Stone(Clone)"}}).size(), 2u);
    EXPECT_EQ(log_lines(trace, "Guard starts its patrol").size(), 1u);
    EXPECT_TRUE(events(trace, "log", {{"level", "error"}}).empty());
}

TEST(FpsDemoScene, TheSameInputGivesTheSameTraceRunAfterRun) {
    TempFolder tmp;
    test::expect_the_same_trace_twice([&](const char* name) { return run_fps_demo(tmp, name); });
}

}  // namespace
}  // namespace si
