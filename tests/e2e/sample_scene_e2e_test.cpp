// The engine's sample scene, played headless through the real binary and checked on its trace.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/run_game.h"

namespace si {
namespace {

using test::events;
using test::read_trace;
using test::run_game;
using test::TempFolder;

// The three clicks cover the ways a target can resolve: by full path, by bare name, and not at
// all.
const char* kInput = R"([
  {"at": 0.5, "click": "Canvas/Btn_Count"},
  {"at": 1.5, "click": "Btn_Count"},
  {"at": 2.0, "click": "Canvas/Nothing"}
])";

// The name picks only the trace file; the input file and the data folder are shared by all runs in
// the same TempFolder. The lines come back unparsed, so that two runs can be compared exactly.
std::vector<std::string> run_sample(const TempFolder& tmp, const std::string& name) {
    auto input = tmp.write("input.json", kInput);
    auto trace = tmp.path / (name + ".jsonl");
    auto scene = test::assets_dir() + "/scenes/sample.json";
    auto r = run_game({"--headless", "--scene", scene, "--seconds", "4", "--input", input.string(), "--trace",
                       trace.string(), "--data-dir", (tmp.path / "data").string()},
                      tmp.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(SampleScene, ARoutineSwitchesObjectsEverySecondAndClicksChangeTheText) {
    TempFolder tmp;
    run_sample(tmp, "t");
    auto trace = read_trace(tmp.path / "t.jsonl");

    auto loaded = events(trace, "scene", {{"op", "loaded"}, {"name", "Sample"}});
    ASSERT_EQ(loaded.size(), 1u);

    // The switcher flips both lamps after each second, three times.
    auto lamp_a = events(trace, "active", {{"path", "Lamps/LampA"}});
    // The loop below indexes three entries, so a wrong count has to stop the test here.
    ASSERT_EQ(lamp_a.size(), 3u);
    // Each switch may come up to one 60 Hz frame late or early, about 0.0167 s, with a little
    // extra for rounding.
    const double at[] = {1.0, 2.0, 3.0};
    const bool value[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lamp_a[i]["t"].get<double>(), at[i], 1.0 / 60 + 1e-6);
        EXPECT_EQ(lamp_a[i]["value"], value[i]);
    }
    EXPECT_EQ(events(trace, "active", {{"path", "Lamps/LampB"}}).size(), 3u);

    // Two clicks (by path and by unique name) count; the missing button is logged and the run goes on.
    auto texts = events(trace, "text", {{"path", "Canvas/Status"}});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]["value"], "Clicks: 1");
    EXPECT_EQ(texts[1]["value"], "Clicks: 2");
    EXPECT_NEAR(texts[0]["rt"].get<double>(), 0.5, 1.0 / 60 + 1e-6);
    bool logged = false;
    // The warning may be anywhere among the log lines, so all of them are searched, and only part
    // of the text has to match.
    for (auto& l : events(trace, "log"))
        logged |=
            l["msg"].get<std::string>().find("click on \"Canvas/Nothing\" ignored") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(SampleScene, TheSameInputGivesTheSameTraceRunAfterRun) {
    TempFolder tmp;
    // The callback passes the name on, so that each run writes its own trace.
    test::expect_the_same_trace_twice([&](const char* name) { return run_sample(tmp, name); });
}

}  // namespace
}  // namespace si
