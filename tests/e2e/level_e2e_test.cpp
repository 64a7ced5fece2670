// Level 1 played headless through the real binary: start, hide in the driftwood while the beach
// watcher passes, creep crouched under the lookout's tower and walk on to the palm grove, its
// ending pages, the complete panel, Next into the menu; then a second run that finds the stored
// progress.

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace si {
namespace {

using nlohmann::json;
using test::events;
using test::find_from;
using test::run_game;
using test::TempFolder;

const char* kWinInput = R"([
  {"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"},
  {"at": 1.0, "key": "W", "down": true},
  {"at": 4.0, "key": "P", "down": true}, {"at": 4.1, "key": "P", "down": false},
  {"at": 48.0, "key": "O", "down": true}, {"at": 48.1, "key": "O", "down": false},
  {"at": 53.0, "key": "C", "down": true}, {"at": 53.1, "key": "C", "down": false},
  {"at": 60.0, "key": "C", "down": true}, {"at": 60.1, "key": "C", "down": false},
  {"at": 74.0, "click": "Canvas/Level_Complete/Btn_Next"}
])";

std::vector<json> play(const TempFolder& tmp, const std::string& name) {
    auto [r, trace] = test::play_headless(tmp, name, {"--build-index", "1"}, "76", kWinInput);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return trace;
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
    EXPECT_LT(faded_at, 70.0);
    i = find_from(trace, i, "timescale", {{"value", 0.0}});
    ASSERT_GE(i, 0);
    EXPECT_NEAR(trace[i]["t"].get<double>() - faded_at, 2.0, 0.02);
    i = find_from(trace, i, "analytics",
                  {{"name", "LevelProgression"}, {"param", "Completed"}, {"value", "Level1"}});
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
    EXPECT_NEAR(trace[i]["rt"].get<double>(), 74.0, 0.02);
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

// The beach watcher walks his beat on the island's nav mesh and passes within his reach of the
// driftwood. The player who hides there is not struck; the one who stands at the same logs is.
TEST(DemoLevel, TheDriftwoodHidesThePlayerFromTheWatcherWhoStrikesThoseWhoStandThere) {
    struct Case {
        const char* name;
        bool hides;
    };
    for (const Case c : {Case{"hidden", true}, Case{"standing", false}}) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        json script = json::array({{{"at", 0.5}, {"click", "Canvas/Level_Start/Btn_Start"}},
                                   {{"at", 1.0}, {"key", "W"}, {"down", true}},
                                   {{"at", 3.5}, {"key", "W"}, {"down", false}}});
        if (c.hides) script.push_back({{"at", 4.0}, {"key", "P"}, {"down", true}});
        for (double at = 5; at < 40; at += 0.5) script.push_back({{"at", at}, {"inspect", "Watcher"}});
        script.push_back({{"at", 40.0}, {"inspect", "Player"}});
        auto [r, trace] =
            test::play_headless(tmp, "hide", {"--build-index", "1", "--dt", "0.05"}, "40.5", script.dump());
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const auto seen = events(trace, "inspect", {{"path", "Player"}});
        ASSERT_EQ(seen.size(), 1u);
        const json player = seen[0]["position"];
        // He walked his beat (more than 20 m of it) and came within his 10 m reach of the player.
        double nearest = 1e9, west = 1e9, east = -1e9;
        for (const auto& e : events(trace, "inspect", {{"path", "Watcher"}})) {
            const double x = e["position"][0], z = e["position"][2];
            west = std::min(west, x);
            east = std::max(east, x);
            nearest = std::min(nearest, std::hypot(x - player[0].get<double>(), z - player[2].get<double>()));
        }
        EXPECT_GT(east - west, 20.0);
        EXPECT_LT(nearest, 10.0);
        const auto blows = events(trace, "damage", {{"path", "Player"}});
        if (c.hides) {
            EXPECT_EQ(events(trace, "stealth", {{"what", "hidden"}, {"value", true}}).size(), 1u);
            EXPECT_TRUE(blows.empty()) << blows.front().dump();
        } else {
            EXPECT_FALSE(blows.empty());
        }
    }
}

TEST(DemoLevel, WalkingDiagonallyIntoTheTribesZoneFailsTheLevel) {
    TempFolder tmp;
    auto [r, trace] = test::play_headless(tmp, "lose", {"--build-index", "1"}, "12", R"([
      {"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 1.0, "key": "W", "down": true},
      {"at": 1.0, "key": "A", "down": true}, {"at": 4.5, "key": "A", "down": false}
    ])");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int i = find_from(trace, 0, "active", {{"path", "Canvas/Level_Fail"}, {"value", true}});
    ASSERT_GE(i, 0);
    EXPECT_GE(find_from(trace, 0, "analytics", {{"param", "Failed"}, {"value", "Level1"}}), 0);
    EXPECT_GE(find_from(trace, 0, "ad", {{"op", "ShowInterstitial"}, {"arg", 5}}), 0);
    EXPECT_EQ(find_from(trace, 0, "active", {{"path", "Canvas/Level_Complete"}, {"value", true}}), -1);
}

// The menu asks for its top banner when it opens, before the consent component has started the
// ads (the first arrival) or just before it starts them again (every later one): the banner shows
// all the same, each time.
TEST(DemoLevel, TheMenusTopBannerShowsOnEveryArrival) {
    TempFolder tmp;
    const std::string data = (tmp.path / "data").string();
    ASSERT_EQ(run_game({"settings", "set", "showConsent", "1", "--data-dir", data}, tmp.path).exit_code, 0);
    // The menu's loading panel stands 11 s; then Play, level 1, its story, pause, and back to the menu.
    auto [r, trace] = test::play_headless(tmp, "round", {"--build-index", "9"}, "31", R"([
      {"at": 11.5, "click": "Canvas/MainMenuPanel/BtnPlay"},
      {"at": 15.2, "click": "Canvas/LevelSelectPanel/Level1"},
      {"at": 16.0, "click": "AdOverlay/Card/Close"},
      {"at": 16.5, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 21.0, "key": "Return", "down": true}, {"at": 21.0, "key": "Return", "down": false},
      {"at": 22.0, "key": "Return", "down": true}, {"at": 22.0, "key": "Return", "down": false},
      {"at": 23.0, "key": "Return", "down": true}, {"at": 23.0, "key": "Return", "down": false},
      {"at": 24.0, "key": "Return", "down": true}, {"at": 24.0, "key": "Return", "down": false},
      {"at": 25.5, "key": "Return", "down": true}, {"at": 25.5, "key": "Return", "down": false},
      {"at": 26.5, "click": "Canvas/Btn_Pause"},
      {"at": 27.0, "click": "Canvas/Level_Pause/Btn_MainMenu"}
    ])");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int arrivals = 0;
    for (int i = find_from(trace, 0, "scene", {{"op", "loaded"}, {"index", 9}}); i >= 0;
         i = find_from(trace, i + 1, "scene", {{"op", "loaded"}, {"index", 9}})) {
        ++arrivals;
        SCOPED_TRACE(arrivals);
        int shown = find_from(trace, i, "ad_banner", {{"size", "banner"}, {"visible", true}});
        ASSERT_GE(shown, 0) << "no top banner after the menu opened";
        EXPECT_LT(trace[shown]["rt"].get<double>() - trace[i]["rt"].get<double>(), 2.0);
    }
    EXPECT_EQ(arrivals, 2);
    EXPECT_GE(find_from(trace, 0, "ad", {{"op", "ShowBigBanner"}, {"arg", 9}}), 0) << "the pause was reached";
}

// The pause button stands clear of the mini-map: touches anywhere on the map do not pause; a touch
// on the button does. The map's rectangle on the 1280 x 720 headless screen is x 1024, y 36 from
// the top, 230.4 x 201.6 (the HUD's fixed rectangle: 0.8 W, 0.05 H, 0.18 W, 0.28 H).
TEST(DemoLevel, ATouchOnTheMiniMapDoesNotPauseTheGame) {
    TempFolder tmp;
    json script = json::parse(R"([
      {"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 5.0, "key": "Return", "down": true}, {"at": 5.0, "key": "Return", "down": false},
      {"at": 7.5, "key": "Return", "down": true}, {"at": 7.5, "key": "Return", "down": false},
      {"at": 10.0, "key": "Return", "down": true}, {"at": 10.0, "key": "Return", "down": false},
      {"at": 12.5, "key": "Return", "down": true}, {"at": 12.5, "key": "Return", "down": false},
      {"at": 15.0, "key": "Return", "down": true}, {"at": 15.0, "key": "Return", "down": false}
    ])");
    // Touch positions have their origin at the bottom left.
    const std::vector<std::pair<float, float>> on_map = {{1139, 584}, {1027, 681}, {1251, 681},
                                                         {1027, 485}, {1251, 485}, {1230, 660}};
    double at = 16.0;
    for (auto [x, y] : on_map) {
        script.push_back({{"at", at}, {"touch", {{"index", 0}, {"phase", "began"}, {"x", x}, {"y", y}}}});
        script.push_back(
            {{"at", at + 0.05}, {"touch", {{"index", 0}, {"phase", "ended"}, {"x", x}, {"y", y}}}});
        at += 0.2;
    }
    // Then the pause button itself, where the level puts it (0.75 W, 0.92 H).
    script.push_back({{"at", 17.5}, {"touch", {{"index", 0}, {"phase", "began"}, {"x", 960}, {"y", 662}}}});
    script.push_back({{"at", 17.55}, {"touch", {{"index", 0}, {"phase", "ended"}, {"x", 960}, {"y", 662}}}});
    auto [r, trace] = test::play_headless(tmp, "touches", {"--build-index", "1"}, "18", script.dump());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_GE(find_from(trace, 0, "active", {{"path", "Canvas/In_Game"}, {"value", true}}), 0)
        << "play was on";
    int paused = find_from(trace, 0, "active", {{"path", "Canvas/Level_Pause"}, {"value", true}});
    ASSERT_GE(paused, 0) << "the pause button took its touch";
    EXPECT_NEAR(trace[paused]["rt"].get<double>(), 17.55, 0.02) << "no touch on the map paused the game";
}

}  // namespace
}  // namespace si

namespace si {
namespace {

TEST(DemoLevel, TheStoryIsTypedAfterStartClosesOnReturnAndTheTimerCountsDown) {
    TempFolder tmp;
    // Return pressed and let go between two frames: the panel sees it go down, the HUD never
    // sees it held (which would start play again).
    auto [r, trace] = test::play_headless(tmp, "story", {"--build-index", "1"}, "17", R"([
      {"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 5.0, "key": "Return", "down": true}, {"at": 5.0, "key": "Return", "down": false},
      {"at": 7.5, "key": "Return", "down": true}, {"at": 7.5, "key": "Return", "down": false},
      {"at": 10.0, "key": "Return", "down": true}, {"at": 10.0, "key": "Return", "down": false},
      {"at": 12.5, "key": "Return", "down": true}, {"at": 12.5, "key": "Return", "down": false},
      {"at": 15.0, "key": "Return", "down": true}, {"at": 15.0, "key": "Return", "down": false}
    ])");
    ASSERT_EQ(r.exit_code, 0) << r.err;

    // The backdrop darkens for 1 s after the start button, then the story panel opens.
    int start = find_from(trace, 0, "active", {{"path", "Canvas/Dialogue"}, {"value", true}});
    int story = find_from(trace, start, "active", {{"path", "Canvas/Dialogue/Story"}, {"value", true}});
    ASSERT_GE(story, 0);
    EXPECT_NEAR(trace[story]["t"].get<double>() - trace[start]["t"].get<double>(), 1.0, 1e-6);

    // Letter by letter, 0.05 s apart: "S", "Sa", "Sal", ...
    auto typed = events(trace, "text", {{"path", "Canvas/Dialogue/Story/Txt_Story"}});
    ASSERT_GT(typed.size(), 10u);
    EXPECT_EQ(typed[0]["value"], "S");
    EXPECT_EQ(typed[1]["value"], "Sa");
    EXPECT_EQ(typed[2]["value"], "Sal");
    for (int i = 1; i < 10; ++i)
        EXPECT_NEAR(typed[i]["t"].get<double>() - typed[i - 1]["t"].get<double>(), 0.05, 1e-6);
    const std::string first_page = "Salt in your mouth. Sand in your hair.";
    bool first_done = false, second_started = false;
    for (auto& e : typed) {
        first_done |= e["value"] == first_page;
        second_started |= e["value"] == "T";
    }
    EXPECT_TRUE(first_done);
    EXPECT_TRUE(second_started);  // Return moved on to the second page

    // Return after the last page closes the panel and the backdrop and brings the HUD back.
    int closed = find_from(trace, story, "active", {{"path", "Canvas/Dialogue/Story"}, {"value", false}});
    ASSERT_GE(closed, 0);
    EXPECT_NEAR(trace[closed]["rt"].get<double>(), 15.0, 0.02);
    EXPECT_GE(find_from(trace, story, "active", {{"path", "Canvas/In_Game"}, {"value", true}}), 0);
    EXPECT_GE(find_from(trace, story, "active", {{"path", "Canvas/Dialogue"}, {"value", false}}), 0);

    // The level timer counts down on the HUD, one second a step.
    auto timer = events(trace, "text", {{"path", "Canvas/Txt_Timer"}});
    ASSERT_GE(timer.size(), 5u);
    EXPECT_EQ(timer[0]["value"], "7:59");
    EXPECT_EQ(timer[1]["value"], "7:58");
    EXPECT_EQ(timer[2]["value"], "7:57");
    EXPECT_NEAR(timer[2]["t"].get<double>() - timer[1]["t"].get<double>(), 1.0, 1e-6);
}

}  // namespace
}  // namespace si
