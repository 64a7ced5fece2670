// One player's run, in one process, from a fresh data folder: the launch scene, the consent
// question, the menu's Play, level 1 from the level selection, and after each win the complete
// panel's Next back to the level selection, paged on to the level just unlocked, up to level 4.
// Each level is played by its winning walkthrough (tests/walkthroughs/levelN_win.json) as a chapter
// of the input script that begins when that level has loaded, and the clicks in the level selection
// as one that begins when the menu has loaded again. The run stops early, and says so, at a level
// that is not built yet.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "support/run_game.h"

namespace si {
namespace {

using nlohmann::json;
using test::events;
namespace fs = std::filesystem;

constexpr int kLastLevelOfTheRun = 4;

json walkthrough(int level) {
    std::ifstream in(fs::path(SI_TESTS_DIR) / "walkthroughs" /
                     ("level" + std::to_string(level) + "_win.json"));
    return json::parse(in);
}

bool built(int level) {
    std::ifstream in(fs::path(test::assets_dir()) / "build.json");
    const json list = json::parse(in)["scenes"];
    return level < int(list.size()) && !list[level].is_null();
}

// The unscaled time of the frame in which level `index` finished loading, if it did.
std::optional<double> loaded_at(const std::vector<json>& trace, int index) {
    auto loaded = events(trace, "scene", {{"op", "loaded"}, {"index", index}});
    if (loaded.empty()) return std::nullopt;
    return loaded.back()["rt"].get<double>();
}

double last_at(const json& script) {
    double last = 0;
    for (auto& e : script) last = std::max(last, e.value("at", 0.0));
    return last;
}

constexpr int kMenu = 9;

// The script's events from `first` on count from the next load of `scene`.
void begin_chapter(json& script, size_t first, int scene) {
    script[first]["after_load"] = scene;
}

TEST(StoryRun, FromTheLaunchSceneThroughTheMenuIntoLevelOneAndOnToLevelFour) {
    test::TempFolder tmp;
    // The splash stands 12 s, the consent question waits for Yes, the menu's loading panel 11 s.
    json input = json::array({{{"at", 14.0}, {"click", "Canvas/ConsentDialog/Yes"}},
                              {{"at", 27.0}, {"click", "Canvas/MainMenuPanel/BtnPlay"}},
                              {{"at", 31.0}, {"click", "Canvas/LevelSelectPanel/Level1"}}});
    int last_level = 0;   // the last level the run plays
    int coming_soon = 0;  // the first level not built yet, if the run reaches one
    for (int level = 1; level <= kLastLevelOfTheRun; ++level) {
        if (!built(level)) {
            coming_soon = level;
            break;
        }
        last_level = level;
        const json walk = walkthrough(level);
        const size_t first = input.size();
        for (const json& e : walk) input.push_back(e);
        begin_chapter(input, first, level);
        if (level == kLastLevelOfTheRun) {
            input.push_back({{"at", last_at(walk) + 4}, {"quit", true}});
            break;
        }
        // Next leads back to the level selection; page on to the next level and choose it.
        const size_t menu = input.size();
        double at = 1.0;
        for (int page = 1; page <= level; ++page, at += 0.2)
            input.push_back(
                {{"at", at}, {"click", "Canvas/LevelSelectPanel/Level" + std::to_string(page) + "/Next"}});
        input.push_back({{"at", at}, {"click", "Canvas/LevelSelectPanel/Level" + std::to_string(level + 1)}});
        begin_chapter(input, menu, kMenu);
        if (!built(level + 1)) input.push_back({{"at", at + 2}, {"quit", true}});
    }

    const auto script = tmp.write("run.json", input.dump(1));
    const auto trace_file = tmp.path / "run.jsonl";
    // Long enough for every level; the script's quit ends the run once the last one is won.
    auto r = test::run_game({"--headless", "--dt", "0.05", "--seconds", "1200", "--input", script.string(),
                             "--trace", trace_file.string(), "--data-dir", (tmp.path / "data").string()},
                            tmp.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<json> trace = test::read_trace(trace_file);

    // Each level loaded once, after the one before it and after the menu came back between them,
    // and was won.
    double previous = 0;
    for (int level = 1; level <= last_level; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto at = loaded_at(trace, level);
        ASSERT_TRUE(at) << "level " << level << " did not load from the level selection";
        EXPECT_EQ(events(trace, "scene", {{"op", "loaded"}, {"index", level}}).size(), 1u);
        EXPECT_GT(*at, previous);
        if (level > 1) {
            bool menu_between = false;
            for (const json& e : events(trace, "scene", {{"op", "loaded"}, {"index", kMenu}}))
                menu_between |= e["rt"].get<double>() > previous && e["rt"].get<double>() < *at;
            EXPECT_TRUE(menu_between) << "Next did not lead back to the menu";
        }
        previous = *at;
        const std::string name = "Level" + std::to_string(level);
        EXPECT_EQ(events(trace, "analytics", {{"param", "Completed"}, {"value", name}}).size(), 1u);
        EXPECT_EQ(events(trace, "setting", {{"key", "LevelsUnlocked"}, {"value", level + 1}}).size(), 1u);
    }
    EXPECT_TRUE(events(trace, "active", {{"path", "Canvas/Level_Fail"}, {"value", true}}).empty());
    for (const auto& e : events(trace, "log", {{"level", "error"}})) ADD_FAILURE() << e.dump();

    if (coming_soon) {
        // The level selection offers the unlocked level as one that is still to come.
        auto label =
            events(trace, "text",
                   {{"path", "Canvas/LevelSelectPanel/Level" + std::to_string(coming_soon) + "/Label"}});
        ASSERT_FALSE(label.empty());
        EXPECT_EQ(label.back()["value"], "Level " + std::to_string(coming_soon) + "\nComing soon");
        GTEST_SKIP() << "level " << coming_soon
                     << " is not built yet: the run ends at its Coming soon button";
    }
}

}  // namespace
}  // namespace si
