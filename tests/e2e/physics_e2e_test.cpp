// The physics demo scene run by the real game, headless: a crate falls through a trigger volume
// onto the ground, and an agent walks round a wall from one trigger to another. The trace shows
// when, and is the same run after run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/run_game.h"

namespace si {
namespace {

using test::read_trace;
using test::run_game;
using test::TempFolder;

struct DemoRun {
    int exit_code = -1;
    std::string err;
    std::vector<nlohmann::json> trace;
    std::string raw;
};

DemoRun run_demo(const TempFolder& tmp, const std::string& trace_name) {
    auto trace = tmp.path / trace_name;
    auto r = run_game({"--headless", "--scene", test::assets_dir() + "/scenes/physics_demo.json", "--seconds",
                       "5", "--trace", trace.string(), "--data-dir", (tmp.path / "data").string()},
                      tmp.path);
    DemoRun out;
    out.exit_code = r.exit_code;
    out.err = r.err;
    out.trace = read_trace(trace);
    std::ifstream in(trace);
    std::stringstream ss;
    ss << in.rdbuf();
    out.raw = ss.str();
    return out;
}

// Scaled time of the first log line with exactly this text.
std::optional<double> when(const std::vector<nlohmann::json>& trace, const std::string& msg) {
    for (const auto& e : trace)
        if (e.value("ev", "") == "log" && e.value("msg", "") == msg) return e["t"].get<double>();
    return std::nullopt;
}

int count(const std::vector<nlohmann::json>& trace, const std::string& msg) {
    int n = 0;
    for (const auto& e : trace)
        if (e.value("ev", "") == "log" && e.value("msg", "") == msg) ++n;
    return n;
}

TEST(PhysicsDemo, ACrateFallsThroughATriggerOntoTheGroundAndAnAgentWalksRoundTheWall) {
    TempFolder tmp;
    DemoRun run = run_demo(tmp, "t.jsonl");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_FALSE(run.trace.empty());
    for (const auto& e : run.trace) {
        if (e.value("ev", "") == "log") {
            EXPECT_EQ(e.value("level", ""), "info") << e.dump();
        }
    }
    EXPECT_TRUE(std::any_of(run.trace.begin(), run.trace.end(), [](const nlohmann::json& e) {
        return e.value("msg", "").rfind("navigation: nav mesh baked:", 0) == 0;
    }));

    // The crate's underside starts 5.5 m up, the zone's top 2 m below it: free fall takes
    // sqrt(2 h / g), give or take a step or two.
    const double g = 9.81;
    auto zone_in = when(run.trace, "Zone: trigger enter: Crate");
    auto crate_in = when(run.trace, "Crate: trigger enter: Zone");
    auto zone_out = when(run.trace, "Zone: trigger leave: Crate");
    auto landed = when(run.trace, "Crate: contact enter: Ground");
    ASSERT_TRUE(zone_in && crate_in && zone_out && landed);
    EXPECT_EQ(*zone_in, *crate_in);
    EXPECT_NEAR(*zone_in, std::sqrt(2 * 2.0 / g), 0.06);
    EXPECT_GT(*zone_out, *zone_in);
    EXPECT_LT(*zone_out, *landed);
    EXPECT_NEAR(*landed, std::sqrt(2 * 5.5 / g), 0.06);
    EXPECT_EQ(count(run.trace, "Crate: contact enter: Ground"), 1);  // it lands and stays

    // The agent starts inside Start, leaves it, and reaches Goal 12 m away behind the wall.
    auto start_in = when(run.trace, "Start: trigger enter: Agent");
    auto start_out = when(run.trace, "Start: trigger leave: Agent");
    auto goal_in = when(run.trace, "Goal: trigger enter: Agent");
    ASSERT_TRUE(start_in && start_out && goal_in);
    EXPECT_LE(*start_in, 0.05);
    EXPECT_GT(*start_out, *start_in);
    // At 4 m/s the straight 12 m, less the two trigger radii, would take over 2.3 s; the way round
    // the wall is longer.
    EXPECT_GT(*goal_in, 2.6);
    EXPECT_LT(*goal_in, 5.0);
    EXPECT_EQ(count(run.trace, "Goal: trigger leave: Agent"), 0);  // it stops there

    // The same run again gives the same trace, line for line.
    DemoRun again = run_demo(tmp, "t2.jsonl");
    EXPECT_EQ(again.raw, run.raw);
}

}  // namespace
}  // namespace si
