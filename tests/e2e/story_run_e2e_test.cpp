// One player's run, in one process, from a fresh data folder: the launch scene, the consent
// question, the menu's Play, level 1 from the level selection, and after each win the complete
// panel's Next back to the level selection, paged on to the level just unlocked, up to level 4.
// Each level is played by its winning walkthrough (tests/walkthroughs/levelN_win.json), moved to
// the moment that level loads. The run stops early, and says so, at a level that is not built yet.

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

struct PlayerRun {
    const test::TempFolder& tmp;
    json input = json::array();
    int runs = 0;

    std::vector<json> play(double seconds) {
        const std::string name = "run" + std::to_string(++runs);
        const auto script = tmp.write(name + ".json", input.dump(1));
        const auto trace = tmp.path / (name + ".jsonl");
        // Every attempt starts from an empty folder, so that each is the same first-time player.
        auto r = test::run_game(
            {"--headless", "--dt", "0.05", "--seconds", std::to_string(seconds), "--input", script.string(),
             "--trace", trace.string(), "--data-dir", (tmp.path / ("data_" + name)).string()},
            tmp.path);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return test::read_trace(trace);
    }
    void add(double at, json event) {
        event["at"] = at;
        input.push_back(std::move(event));
    }
};

double last_at(const json& script) {
    double last = 0;
    for (auto& e : script) last = std::max(last, e.value("at", 0.0));
    return last;
}

TEST(StoryRun, FromTheLaunchSceneThroughTheMenuIntoLevelOneAndOnToLevelFour) {
    test::TempFolder tmp;
    PlayerRun run{tmp};
    // The splash stands 12 s, the consent question waits for Yes, the menu's loading panel 11 s.
    run.add(14.0, {{"click", "Canvas/ConsentDialog/Yes"}});
    run.add(27.0, {{"click", "Canvas/MainMenuPanel/BtnPlay"}});
    run.add(31.0, {{"click", "Canvas/LevelSelectPanel/Level1"}});

    double until = 40;
    std::vector<json> trace;
    for (int level = 1; level <= kLastLevelOfTheRun; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        if (!built(level)) {
            // The level selection offers the unlocked level as one that is still to come.
            auto label =
                events(trace, "text",
                       {{"path", "Canvas/LevelSelectPanel/Level" + std::to_string(level) + "/Label"}});
            ASSERT_FALSE(label.empty());
            EXPECT_EQ(label.back()["value"], "Level " + std::to_string(level) + "\nComing soon");
            GTEST_SKIP() << "level " << level << " is not built yet: the run ends at its Coming soon button";
        }
        trace = run.play(until);
        const auto start = loaded_at(trace, level);
        ASSERT_TRUE(start) << "level " << level << " did not load from the level selection";
        // The walkthrough's times count from the frame its level loaded in.
        const json script = walkthrough(level);
        for (const json& e : script) {
            json moved = e;
            run.add(*start + e["at"].get<double>(), moved);
        }
        until = *start + last_at(script) + 4;
        trace = run.play(until);
        const std::string name = "Level" + std::to_string(level);
        EXPECT_EQ(events(trace, "analytics", {{"param", "Completed"}, {"value", name}}).size(), 1u);
        ASSERT_EQ(events(trace, "setting", {{"key", "LevelsUnlocked"}, {"value", level + 1}}).size(), 1u);
        if (level == kLastLevelOfTheRun) break;
        // Next led back to the level selection; page on to the next level and choose it.
        const auto menu = loaded_at(trace, 9);
        ASSERT_TRUE(menu && *menu > *start) << "Next did not lead back to the menu";
        double at = *menu + 1.0;
        for (int page = 1; page <= level; ++page, at += 0.2)
            run.add(at, {{"click", "Canvas/LevelSelectPanel/Level" + std::to_string(page) + "/Next"}});
        run.add(at, {{"click", "Canvas/LevelSelectPanel/Level" + std::to_string(level + 1)}});
        until = at + 10;
    }

    // The whole run in order: each level loaded once, after the one before it, and won.
    double previous = 0;
    for (int level = 1; level <= kLastLevelOfTheRun; ++level) {
        const auto at = loaded_at(trace, level);
        ASSERT_TRUE(at);
        EXPECT_EQ(events(trace, "scene", {{"op", "loaded"}, {"index", level}}).size(), 1u);
        EXPECT_GT(*at, previous);
        previous = *at;
    }
    EXPECT_TRUE(events(trace, "active", {{"path", "Canvas/Level_Fail"}, {"value", true}}).empty());
    for (const auto& e : events(trace, "log", {{"level", "error"}})) ADD_FAILURE() << e.dump();
}

}  // namespace
}  // namespace si
