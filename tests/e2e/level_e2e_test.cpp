// The demo level played headless through the real binary: start, walk to the win trigger, the
// complete panel, Next into the menu; then a second run that finds the stored progress.

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace si {
namespace {

using nlohmann::json;
using test::events;
using test::read_trace;
using test::run_game;
using test::TempFolder;

const char* kWinInput = R"([
  {"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"},
  {"at": 1.0, "key": "W", "down": true},
  {"at": 12.0, "click": "Canvas/Level_Complete/Btn_Next"}
])";

// Index of the first event at or after `from` that has the fields; -1 when there is none.
int find_from(const std::vector<json>& trace, int from, const std::string& ev, const json& having) {
    for (int i = std::max(from, 0); i < int(trace.size()); ++i) {
        if (trace[i].value("ev", "") != ev) continue;
        bool ok = true;
        for (auto& [k, v] : having.items())
            if (!trace[i].contains(k) || trace[i][k] != v) ok = false;
        if (ok) return i;
    }
    return -1;
}

std::vector<json> play(const TempFolder& tmp, const std::string& name) {
    auto input = tmp.write("win.json", kWinInput);
    auto trace = tmp.path / (name + ".jsonl");
    auto r = run_game({"--headless", "--build-index", "1", "--seconds", "14", "--input", input.string(), "--trace",
                       trace.string(), "--data-dir", (tmp.path / "data").string()},
                      tmp.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_trace(trace);
}

TEST(DemoLevel, WalkingIntoTheWinTriggerCompletesTheLevelStoresProgressAndNextLoadsTheMenu) {
    TempFolder tmp;
    auto trace = play(tmp, "first");

    // In order: play starts, the win trigger fades to black, time stops, progress is reported,
    // adverts asked for, progress stored, the panel shown, and Next loads the menu.
    int i = find_from(trace, 0, "timescale", {{"value", 1.0}});
    ASSERT_GE(i, 0);
    EXPECT_NEAR(trace[i]["rt"].get<double>(), 0.5, 0.02);
    i = find_from(trace, i, "fade", {{"path", "Canvas/Fade_Image"}, {"to", 1.0}});
    ASSERT_GE(i, 0);
    const double faded_at = trace[i]["t"];
    EXPECT_LT(faded_at, 30.0);
    i = find_from(trace, i, "timescale", {{"value", 0.0}});
    ASSERT_GE(i, 0);
    EXPECT_NEAR(trace[i]["t"].get<double>() - faded_at, 2.0, 0.02);
    i = find_from(trace, i, "analytics", {{"name", "LevelProgression"}, {"param", "Completed"}, {"value", "Level1"}});
    ASSERT_GE(i, 0);
    i = find_from(trace, i, "ad", {{"op", "ShowBigBanner"}, {"arg", 9}});
    ASSERT_GE(i, 0);
    i = find_from(trace, i, "setting", {{"key", "LevelsUnlocked"}, {"value", 2}});
    ASSERT_GE(i, 0);
    i = find_from(trace, i, "active", {{"path", "Canvas/Level_Complete"}, {"value", true}});
    ASSERT_GE(i, 0);
    i = find_from(trace, i, "ad", {{"op", "ShowInterstitial"}, {"arg", 4}});
    ASSERT_GE(i, 0);
    i = find_from(trace, i, "scene", {{"op", "load"}, {"index", 9}, {"async", true}});
    ASSERT_GE(i, 0);
    EXPECT_NEAR(trace[i]["rt"].get<double>(), 12.0, 0.02);
    EXPECT_GE(find_from(trace, i, "scene", {{"op", "loaded"}, {"index", 9}}), 0);

    // On the way the screen fader switched the gate while the screen was black.
    int gate = find_from(trace, 0, "active", {{"path", "GateOpen"}, {"value", true}});
    ASSERT_GE(gate, 0);
    EXPECT_GE(find_from(trace, 0, "text", {{"path", "Canvas/In_Game/Txt_Task"}}), 0);

    // A second run from the same data folder finds level 2 unlocked: completing level 1 again
    // reports the stored 2 and stores nothing.
    auto again = play(tmp, "second");
    EXPECT_GE(find_from(again, 0, "analytics", {{"param", "Completed"}, {"value", "Level2"}}), 0);
    EXPECT_TRUE(events(again, "setting").empty());
}

TEST(DemoLevel, WalkingDiagonallyIntoTheTribesZoneFailsTheLevel) {
    TempFolder tmp;
    auto input = tmp.write("lose.json", R"([
      {"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 1.0, "key": "W", "down": true},
      {"at": 1.0, "key": "A", "down": true}
    ])");
    auto trace_file = tmp.path / "lose.jsonl";
    auto r = run_game({"--headless", "--build-index", "1", "--seconds", "10", "--input", input.string(), "--trace",
                       trace_file.string(), "--data-dir", (tmp.path / "data").string()},
                      tmp.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto trace = read_trace(trace_file);
    int i = find_from(trace, 0, "active", {{"path", "Canvas/Level_Fail"}, {"value", true}});
    ASSERT_GE(i, 0);
    EXPECT_GE(find_from(trace, 0, "analytics", {{"param", "Failed"}, {"value", "Level1"}}), 0);
    EXPECT_GE(find_from(trace, 0, "ad", {{"op", "ShowInterstitial"}, {"arg", 5}}), 0);
    EXPECT_EQ(find_from(trace, 0, "active", {{"path", "Canvas/Level_Complete"}, {"value", true}}), -1);
}

}  // namespace
}  // namespace si
