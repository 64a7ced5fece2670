// The animation demo scene, played headless through the real binary: a door's clip switches a
// child on through a curve and a lamp on through an event; a guard's animator triggers its own
// attack, whose events switch the knife on and off. All of it is read back from the trace.

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace si {
namespace {

using test::events;
using test::read_trace;
using test::run_game;
using test::TempFolder;

struct Switch {
    double t;
    bool value;
};

void expect_switches(const std::vector<nlohmann::json>& trace, const std::string& path,
                     const std::vector<Switch>& expected) {
    SCOPED_TRACE(path);
    auto got = events(trace, "active", {{"path", path}});
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // Clip time runs with the frames from the scene's start, so each switch lands on its frame.
        EXPECT_NEAR(got[i]["t"].get<double>(), expected[i].t, 1e-6) << i;
        EXPECT_EQ(got[i]["value"].get<bool>(), expected[i].value) << i;
    }
}

TEST(AnimationDemo, ClipCurvesAndEventsSwitchObjectsAtTheirTimes) {
    TempFolder tmp;
    auto trace_file = tmp.path / "t.jsonl";
    auto r = run_game({"--headless", "--scene", test::assets_dir() + "/scenes/animation_demo.json",
                       "--seconds", "3", "--trace", trace_file.string(), "--data-dir", tmp.path.string()},
                      tmp.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto trace = read_trace(trace_file);
    ASSERT_EQ(events(trace, "scene", {{"op", "loaded"}, {"name", "AnimationDemo"}}).size(), 1u);

    // The door's clip: an active curve at 0.5 s, the event calling SwitchOn at 1 s; a play-once
    // clip, so each happens once.
    expect_switches(trace, "Door/Leaf/Glow", {{0.5, true}});
    expect_switches(trace, "Lamp", {{1.0, true}});

    // The guard idles for 0.5 s, its idle clip sets the Attack trigger, the attack clip (0.6 s)
    // switches the knife on at 0.2 s and off at 0.4 s, and its exit time goes back to idle.
    expect_switches(trace, "Guard/Knife",
                    {{0.7, true}, {0.9, false}, {1.8, true}, {2.0, false}, {2.9, true}});

    // Every event found its operation and every curve its target.
    for (auto& l : events(trace, "log")) {
        std::string msg = l["msg"].get<std::string>();
        EXPECT_EQ(msg.find("taken by no component"), std::string::npos) << msg;
        EXPECT_EQ(msg.find("Animation on"), std::string::npos) << msg;
        EXPECT_EQ(msg.find("Animator on"), std::string::npos) << msg;
        EXPECT_EQ(msg.find("AudioSource on"), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace si
