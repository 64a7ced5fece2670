// The way into the game, played headless through the real binary from an empty data folder:
// splash, consent, loading panel, main menu, level selection, a level chosen; then a second start
// that remembers the answer and a rewarded video that unlocks a level.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_game.h"

namespace si {
namespace {

using test::events;
using test::read_trace;
using test::run_game;
using test::TempFolder;

constexpr double kFrame = 1.0 / 60;

// The shipped scenes and templates with a build list of our own: 0 launch, 9 menu, and a tiny
// stand-in level at 1 and 2.
struct Content {
    TempFolder tmp;
    std::filesystem::path assets = tmp.path / "assets";
    std::filesystem::path data = tmp.path / "data";
    Content() {
        namespace fs = std::filesystem;
        fs::create_directories(assets);
        for (const char* dir : {"scenes", "templates", "materials", "shaders", "sounds", "clips"})
            if (fs::exists(fs::path(test::assets_dir()) / dir))
                fs::create_directory_symlink(fs::path(test::assets_dir()) / dir, assets / dir);
        tmp.write("assets/tiny_level.json", R"({"name": "TinyLevel", "objects": [{"name": "Ground"}]})");
        tmp.write("assets/build.json",
                  R"({"scenes": ["scenes/launch.json", "tiny_level.json", "tiny_level.json",
            null, null, null, null, null, null, "scenes/menu.json"]})");
    }
    std::vector<nlohmann::json> run(const std::string& name, const std::string& input, double seconds) {
        auto in = tmp.write(name + ".input.json", input);
        auto trace = tmp.path / (name + ".jsonl");
        auto r = run_game({"--headless", "--assets", assets.string(), "--build-index", "0", "--seconds",
                           std::to_string(seconds), "--input", in.string(), "--trace", trace.string(),
                           "--data-dir", data.string()},
                          tmp.path);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return read_trace(trace);
    }
};

bool logged(const std::vector<nlohmann::json>& trace, const std::string& text) {
    for (auto& e : events(trace, "log"))
        if (e["msg"].get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

// Position of the first matching event in the trace, -1 if none.
int position(const std::vector<nlohmann::json>& trace, const std::string& ev, const nlohmann::json& having) {
    return test::find_from(trace, 0, ev, having);
}

const char* kFirstRun = R"([
  {"at": 14.0, "click": "Canvas/ConsentDialog/Yes"},
  {"at": 27.0, "click": "Canvas/MainMenuPanel/BtnPlay"},
  {"at": 31.0, "click": "Canvas/LevelSelectPanel/Level1/Next", "comment": "page to level 2"},
  {"at": 31.1, "click": "Canvas/LevelSelectPanel/Level2", "comment": "locked: refused"},
  {"at": 31.2, "click": "Canvas/LevelSelectPanel/Level2/Previous"},
  {"at": 31.3, "click": "Canvas/LevelSelectPanel/Level1"}
])";

const char* kSecondRun = R"([
  {"at": 25.0, "click": "Canvas/MainMenuPanel/WatchRewardedVideo"},
  {"at": 42.0, "click": "Canvas/MainMenuPanel/BtnPlay"},
  {"at": 46.0, "click": "Canvas/LevelSelectPanel/Level2"}
])";

TEST(FrontEnd, FromAnEmptyDataFolderToTheFirstLevelAndBackWithTheAnswerRemembered) {
    Content c;
    auto first = c.run("first", kFirstRun, 33);

    // The splash shows for 12 s, then the menu scene replaces the launch scene.
    auto menu = events(first, "scene", {{"op", "loaded"}, {"index", 9}});
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_NEAR(menu[0]["t"].get<double>(), 12.0, kFrame / 2);

    // The consent question stops time until Yes, which stores both answers and starts the ads
    // with consent: their requests carry the consent extra.
    int dialog = position(first, "active", {{"path", "Canvas/ConsentDialog"}, {"value", true}});
    int stopped = position(first, "timescale", {{"value", 0.0}});
    EXPECT_GE(dialog, 0);
    EXPECT_GE(stopped, 0);
    auto show = events(first, "setting", {{"key", "showConsent"}, {"value", 1}});
    auto set = events(first, "setting", {{"key", "setConsent"}, {"value", 1}});
    ASSERT_EQ(show.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_NEAR(show[0]["rt"].get<double>(), 14.0, kFrame + 1e-6);
    EXPECT_GT(position(first, "timescale", {{"value", 1.0}}), stopped);
    EXPECT_EQ(events(first, "ad", {{"op", "Initialize"}, {"arg", true}}).size(), 1u);
    EXPECT_TRUE(logged(first, "Consent: Yes pressed Consent Given 1"));
    EXPECT_FALSE(events(first, "ad_request", {{"extras", "color_bg=9B30FF"}}).empty());
    EXPECT_TRUE(events(first, "ad_request", {{"extras", "npa=1"}}).empty());

    // The loading panel stands for 11 s of game time, then the main menu comes up.
    auto main_menu = events(first, "active", {{"path", "Canvas/MainMenuPanel"}, {"value", true}});
    ASSERT_EQ(main_menu.size(), 1u);
    EXPECT_NEAR(main_menu[0]["t"].get<double>() - menu[0]["t"].get<double>(), 11.0, kFrame + 1e-6);

    // Play leads to the level selection, where only level 1 can be started.
    EXPECT_EQ(events(first, "active", {{"path", "Canvas/LevelSelectPanel"}, {"value", true}}).size(), 1u);
    EXPECT_TRUE(logged(first, "click on \"Canvas/LevelSelectPanel/Level2\" ignored"));
    EXPECT_TRUE(events(first, "analytics", {{"value", "Level2"}}).empty());

    // Choosing level 1: the event goes out before the interstitial of ad scene 2, and level 1 loads.
    int started = position(first, "analytics",
                           {{"name", "LevelProgression"}, {"param", "Started"}, {"value", "Level1"}});
    int ad = position(first, "ad", {{"op", "ShowInterstitial"}, {"arg", 2}});
    ASSERT_GE(started, 0);
    EXPECT_GT(ad, started);
    EXPECT_EQ(events(first, "scene", {{"op", "loaded"}, {"index", 1}}).size(), 1u);

    // A second start from the same folder: no question, the stored answer goes to the ads, and a
    // finished rewarded video unlocks level 2.
    auto second = c.run("second", kSecondRun, 48);
    EXPECT_TRUE(events(second, "active", {{"path", "Canvas/ConsentDialog"}, {"value", true}}).empty());
    EXPECT_TRUE(events(second, "timescale", {{"value", 0.0}}).empty());
    EXPECT_TRUE(logged(second, "Consent Given as True"));
    EXPECT_EQ(events(second, "ad", {{"op", "Initialize"}, {"arg", true}}).size(), 1u);

    EXPECT_EQ(events(second, "ad", {{"op", "ShowRewardedVideo"}, {"arg", 6}}).size(), 1u);
    auto video = events(second, "ad_end", {{"format", "rewarded_video"}, {"result", "finished"}});
    ASSERT_EQ(video.size(), 1u);
    auto raised = events(second, "setting", {{"key", "LevelsUnlocked"}, {"value", 2}});
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0]["frame"], video[0]["frame"]);
    EXPECT_EQ(events(second, "analytics", {{"param", "Started"}, {"value", "Level2"}}).size(), 1u);
    EXPECT_EQ(events(second, "scene", {{"op", "loaded"}, {"index", 2}}).size(), 1u);
}

}  // namespace
}  // namespace si
