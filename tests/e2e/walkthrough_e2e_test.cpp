// Every walkthrough in tests/walkthroughs/ played headless through the real binary. A file
// named levelN_win.json must complete level N: the fade, the complete panel, the progress
// report and the stored unlock of level N+1. levelN_lose.json must fail it with one of the
// causes docs/story.md gives that level, and store nothing. A level after the first starts from
// stored progress that has just reached it. Each is played twice from fresh
// data folders, and both runs must write the same trace; under the sanitizers each is played once
// (a memory fault shows in one play, and the replay is checked in the optimised build).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "support/run_game.h"

namespace si {
namespace {

using nlohmann::json;
using test::events;
namespace fs = std::filesystem;

struct Walkthrough {
    fs::path file;
    int level = 0;
    bool wins = false;
};

void PrintTo(const Walkthrough& w, std::ostream* os) {
    *os << w.file.filename().string();
}

std::vector<Walkthrough> walkthroughs() {
    std::vector<Walkthrough> all;
    const std::regex name(R"(level(\d+)_(win|lose)(_\w+)?\.json)");
    for (const auto& e : fs::directory_iterator(fs::path(SI_TESTS_DIR) / "walkthroughs")) {
        std::smatch m;
        const std::string n = e.path().filename().string();
        if (std::regex_match(n, m, name)) all.push_back({e.path(), std::stoi(m[1]), m[2] == "win"});
    }
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.file < b.file; });
    return all;
}

// The quoted texts of the level's "Fail causes" line in the story.
std::vector<std::string> fail_causes(int level) {
    std::ifstream in(fs::path(SI_TESTS_DIR).parent_path() / "docs" / "story.md");
    std::string line;
    bool in_level = false;
    std::vector<std::string> causes;
    while (std::getline(in, line)) {
        if (line.rfind("## Level ", 0) == 0)
            in_level = line.rfind("## Level " + std::to_string(level) + " ", 0) == 0;
        if (in_level && line.rfind("- Fail causes:", 0) == 0) {
            const std::regex quoted("\"([^\"]+)\"");
            for (std::sregex_iterator i(line.begin(), line.end(), quoted), end; i != end; ++i)
                causes.push_back((*i)[1]);
        }
    }
    return causes;
}

double last_event_time(const fs::path& file) {
    std::ifstream in(file);
    double last = 0;
    for (auto& e : json::parse(in)) last = std::max(last, e.value("at", 0.0));
    return last;
}

struct Played {
    std::vector<json> trace;
    fs::path data;
};

Played play(const test::TempFolder& tmp, const Walkthrough& w, const std::string& run) {
    Played p;
    p.data = tmp.path / ("data_" + run);
    const auto trace_file = tmp.path / (run + ".jsonl");
    const double seconds = last_event_time(w.file) + 6;
    // A later level is played as by someone who has reached it: the levels before are won.
    if (w.level > 1) {
        auto seeded = test::run_game(
            {"settings", "set", "LevelsUnlocked", std::to_string(w.level), "--data-dir", p.data.string()},
            tmp.path);
        EXPECT_EQ(seeded.exit_code, 0) << seeded.err;
    }
    auto r = test::run_game({"--headless", "--build-index", std::to_string(w.level), "--dt", "0.05",
                             "--seconds", std::to_string(seconds), "--input", w.file.string(), "--trace",
                             trace_file.string(), "--data-dir", p.data.string()},
                            tmp.path);
    EXPECT_EQ(r.exit_code, 0) << w.file << "\n" << r.err;
    p.trace = test::read_trace(trace_file);
    return p;
}

// One case a walkthrough file, so that each has its own time limit (a sanitizer build plays a
// long level several times slower) and they run side by side.
class Walkthroughs : public testing::TestWithParam<Walkthrough> {};

TEST_P(Walkthroughs, WinsOrLosesAsNamedAndReplaysTheSameTrace) {
    const Walkthrough& w = GetParam();
    test::TempFolder tmp;
    const Played first = play(tmp, w, "first");
    const std::string level = "Level" + std::to_string(w.level);
    ASSERT_EQ(events(first.trace, "scene", {{"op", "loaded"}, {"index", w.level}}).size(), 1u);
    const auto completed =
        events(first.trace, "active", {{"path", "Canvas/Level_Complete"}, {"value", true}});
    const auto failed = events(first.trace, "active", {{"path", "Canvas/Level_Fail"}, {"value", true}});
    const auto unlocked = events(first.trace, "setting", {{"key", "LevelsUnlocked"}});
    if (w.wins) {
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_TRUE(failed.empty());
        EXPECT_EQ(events(first.trace, "analytics", {{"param", "Completed"}, {"value", level}}).size(), 1u);
        ASSERT_EQ(unlocked.size(), 1u);
        EXPECT_EQ(unlocked[0]["value"], w.level + 1);
        auto stored = test::run_game({"settings", "get", "LevelsUnlocked", "--data-dir", first.data.string()},
                                     tmp.path);
        EXPECT_EQ(stored.exit_code, 0) << stored.err;
        EXPECT_NE(stored.out.find(std::to_string(w.level + 1)), std::string::npos) << stored.out;
    } else {
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_TRUE(completed.empty());
        EXPECT_EQ(events(first.trace, "analytics", {{"param", "Failed"}, {"value", level}}).size(), 1u);
        EXPECT_TRUE(unlocked.empty()) << "a lost level stores no progress";
        const auto cause = events(first.trace, "text", {{"path", "Canvas/Level_Fail/Txt_Level_Failed"}});
        ASSERT_FALSE(cause.empty());
        const auto causes = fail_causes(w.level);
        const std::string shown = cause.back()["value"];
        EXPECT_NE(std::find(causes.begin(), causes.end(), shown), causes.end())
            << "\"" << shown << "\" is not among the story's fail causes of level " << w.level;
    }
    for (const auto& e : events(first.trace, "log", {{"level", "error"}})) ADD_FAILURE() << e.dump();

    if (!test::kReplayChecked) return;
    const Played second = play(tmp, w, "second");
    ASSERT_EQ(first.trace.size(), second.trace.size());
    for (size_t i = 0; i < first.trace.size(); ++i)
        if (first.trace[i] != second.trace[i]) {
            ADD_FAILURE() << "the replay differs at line " << i + 1 << ":\n"
                          << first.trace[i].dump() << "\n"
                          << second.trace[i].dump();
            break;
        }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, Walkthroughs, testing::ValuesIn(walkthroughs()),
                         [](const testing::TestParamInfo<Walkthrough>& i) {
                             return i.param.file.stem().string();
                         });

TEST(WalkthroughFiles, LevelOneHasAWinningAndALosingWalkthrough) {
    bool level1_win = false, level1_lose = false;
    for (const auto& w : walkthroughs()) {
        level1_win |= w.level == 1 && w.wins;
        level1_lose |= w.level == 1 && !w.wins;
    }
    EXPECT_TRUE(level1_win && level1_lose) << "level 1 has a winning and a losing walkthrough";
}

// A winning walkthrough hands the player on to the next level (the story run and --autoplay chain
// them), so it must let go of every stick and key it pressed; a held stick walks the next level's
// player off before its start panel closes.
TEST(WalkthroughFiles, AWinningWalkthroughLetsGoOfEveryStickAndKey) {
    for (const auto& w : walkthroughs()) {
        if (!w.wins) continue;
        std::ifstream in(w.file);
        std::map<std::string, json> held;
        for (const json& e : json::parse(in)) {
            if (e.contains("axis")) held["axis " + e["axis"].get<std::string>()] = e["value"];
            if (e.contains("key")) held["key " + e["key"].get<std::string>()] = e["down"];
        }
        for (const auto& [input, last] : held)
            EXPECT_TRUE(last == 0 || last == false)
                << w.file.filename() << " leaves " << input << " at " << last;
    }
}

}  // namespace
}  // namespace si

namespace si {
namespace {

// --autoplay N --headless plays level N's winning walkthrough from its start panel and tells the
// chapter, the task, the story pages and the outcome on standard output, in the order they show,
// ending soon after the outcome panel. A level without a walkthrough is refused with a clear line.
TEST(Autoplay, HeadlessTellsTheLevelsTextsInOrderAndEndsAtTheOutcome) {
    test::TempFolder tmp;
    const auto trace_file = tmp.path / "autoplay.jsonl";
    auto r = test::run_game({"--autoplay", "1", "--headless", "--trace", trace_file.string(), "--data-dir",
                             (tmp.path / "data").string()},
                            tmp.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const char* in_order[] = {"Chapter 1: The Shore",
                              "Reach the palm grove unseen",
                              "Salt in your mouth. Sand in your hair.",
                              "Stay low under his tower. Hide if he turns.",
                              "Crouch. He watches the open sand.",
                              "Outcome: level complete"};
    size_t at = 0;
    for (const char* line : in_order) {
        const size_t found = r.out.find(std::string(line) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" after what came before, in:\n" << r.out;
        at = found;
    }
    // It ended at the outcome, so the Next button (clicked later in the walkthrough) never loaded
    // the menu; the progress was stored.
    const auto trace = test::read_trace(trace_file);
    ASSERT_FALSE(events(trace, "active", {{"path", "Canvas/Level_Complete"}, {"value", true}}).empty());
    EXPECT_TRUE(events(trace, "scene", {{"op", "load"}, {"index", 9}}).empty());
    auto stored = test::run_game(
        {"settings", "get", "LevelsUnlocked", "--data-dir", (tmp.path / "data").string()}, tmp.path);
    EXPECT_NE(stored.out.find("2"), std::string::npos) << stored.out << stored.err;

    auto missing = test::run_game(
        {"--autoplay", "8", "--headless", "--data-dir", (tmp.path / "data").string()}, tmp.path);
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_NE(missing.err.find("--autoplay 8: level 8 has no winning walkthrough"), std::string::npos)
        << missing.err;
}

}  // namespace
}  // namespace si
