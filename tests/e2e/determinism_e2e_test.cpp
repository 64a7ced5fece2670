// Same input, same trace: every scene of the build list, and every input script under tests/ with
// the scene it is written for, run twice through the real binary from a fresh data folder (once
// under the sanitizers: support/run_game.h). An input script is named after its scene:
// tests/.../stealth_demo_input.json plays assets/scenes/stealth_demo.json. Runs are short (levels
// are long): a few seconds of each scene, and an input script until just after its last event.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_game.h"

namespace si {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr double kSceneSeconds = 3.0;
constexpr double kScriptSecondsAfterLast = 0.5;
constexpr double kLongestRun = 10.0;

struct Case {
    std::string name;
    std::vector<std::string> args;  // what to run, besides the trace and the data folder
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

std::string text_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string test_name(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    const fs::path assets = SI_ASSETS_DIR;
    json build = json::parse(text_of(assets / "build.json"), nullptr, false);
    if (build.is_object() && build["scenes"].is_array())
        for (size_t i = 0; i < build["scenes"].size(); ++i)
            if (build["scenes"][i].is_string())
                out.push_back(
                    {"build_index_" + std::to_string(i) + "_" +
                         test_name(fs::path(build["scenes"][i].get<std::string>()).stem().string()),
                     {"--build-index", std::to_string(i), "--seconds", std::to_string(kSceneSeconds)}});

    std::vector<fs::path> scripts;
    for (auto& e : fs::recursive_directory_iterator(SI_TESTS_DIR))
        if (e.is_regular_file() && e.path().extension() == ".json") {
            json j = json::parse(text_of(e.path()), nullptr, false);
            if (j.is_array()) scripts.push_back(e.path());  // an input script: an array of timed events
        }
    std::sort(scripts.begin(), scripts.end());
    for (const fs::path& script : scripts) {
        json events = json::parse(text_of(script));
        double last = 0;
        for (auto& e : events)
            if (e.is_object() && e["at"].is_number()) last = std::max(last, e["at"].get<double>());
        std::string stem = script.stem().string();
        std::string scene =
            stem.size() > 6 && stem.ends_with("_input") ? stem.substr(0, stem.size() - 6) : stem;
        // A level's walkthrough (walkthroughs/levelN_...) plays that build index.
        if (script.parent_path().filename() == "walkthroughs" && stem.rfind("level", 0) == 0) {
            out.push_back({"script_" + test_name(stem),
                           {"--build-index", stem.substr(5, stem.find('_') - 5), "--dt", "0.05", "--input",
                            script.string(), "--seconds",
                            std::to_string(std::min(last + kScriptSecondsAfterLast, kLongestRun))}});
            continue;
        }
        out.push_back(
            {"script_" + test_name(stem),
             {"--scene", (assets / "scenes" / (scene + ".json")).string(), "--input", script.string(),
              "--seconds", std::to_string(std::min(last + kScriptSecondsAfterLast, kLongestRun))}});
    }
    return out;
}

class Determinism : public testing::TestWithParam<Case> {};

TEST_P(Determinism, TheSameInputGivesTheSameTraceTwice) {
    const Case& c = GetParam();
    for (size_t i = 0; i + 1 < c.args.size(); ++i)
        if (c.args[i] == "--scene") {
            ASSERT_TRUE(fs::exists(c.args[i + 1]))
                << "no scene for this input script: name it after its scene, <scene>_input.json, for "
                << c.args[i + 1];
        }
    test::TempFolder tmp;
    std::string traces[2];
    const int runs = test::kReplayChecked ? 2 : 1;
    for (int run = 0; run < runs; ++run) {
        // The same data folder path each time, emptied: both runs start from nothing stored.
        fs::remove_all(tmp.path / "data");
        auto trace_file = tmp.path / ("t" + std::to_string(run) + ".jsonl");
        std::vector<std::string> args{"--headless", "--trace", trace_file.string(), "--data-dir",
                                      (tmp.path / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = test::run_game(args, tmp.path);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        traces[run] = text_of(trace_file);
    }
    ASSERT_FALSE(traces[0].empty());
    if (!test::kReplayChecked || traces[0] == traces[1]) return;
    // Say where they part, not the whole of both.
    std::istringstream a(traces[0]), b(traces[1]);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    ADD_FAILURE() << "the traces differ from line " << line << ":\n  " << la << "\n  " << lb;
}

INSTANTIATE_TEST_SUITE_P(EverySceneAndInputScript, Determinism, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace si
