// Driving a running game from outside, as a level designer or tester does through the real binary:
// a scene file run at a build index of its choosing, a build list of its own, messages sent by name
// and objects inspected from an input script, and the refusals when any of it is faulty.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_game.h"

namespace si {
namespace {

using json = nlohmann::json;
using test::events;
using test::run_game;
using test::TempFolder;
namespace fs = std::filesystem;

std::vector<json> log_messages(const std::vector<json>& trace, const std::string& level) {
    std::vector<json> out;
    for (auto& e : events(trace, "log", {{"level", level}})) out.push_back(e["msg"]);
    return out;
}

bool logged(const std::vector<json>& trace, const std::string& level, const std::string& part) {
    for (auto& m : log_messages(trace, level))
        if (m.get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// The demo level run as level 8: a lock's return sent by name completes it, and since this is the
// last level it ends on the final panel; its restart reloads the same file at index 8, showing the
// background load's progress. Faulty sends are warnings and the run goes on.
TEST(DrivenLevel, AFileAtIndexEightEndsOnTheFinalPanelAndRestartsItselfThroughMessagesSentByName) {
    TempFolder tmp;
    auto input = tmp.write("in.json", R"([
      {"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"},
      {"at": 0.6, "send": "Nobody", "message": "ReturnFromLock", "arg": true},
      {"at": 0.6, "send": "GameManager", "message": "NoSuchMessage"},
      {"at": 0.6, "send": "GameManager", "message": "ReturnFromLock", "arg": "yes"},
      {"at": 0.7, "send": "GameManager", "message": "ReturnFromLock", "arg": true},
      {"at": 5.5, "send": "Canvas", "message": "Btn_Restart"}
    ])");
    auto trace_file = tmp.path / "t.jsonl";
    auto r = run_game({"--headless", "--scene", test::assets_dir() + "/scenes/demo_level.json", "--as-index",
                       "8", "--seconds", "6.5", "--input", input.string(), "--trace", trace_file.string(),
                       "--data-dir", (tmp.path / "data").string()},
                      tmp.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto trace = test::read_trace(trace_file);

    const auto loaded = events(trace, "scene", {{"op", "loaded"}});
    ASSERT_EQ(loaded.size(), 2u);
    for (auto& e : loaded) EXPECT_EQ(e["index"], 8) << e.dump();
    EXPECT_EQ(loaded[0]["name"], loaded[1]["name"]);
    EXPECT_EQ(loaded[1]["async"], true);

    EXPECT_TRUE(
        logged(trace, "warning", "send \"ReturnFromLock\" to \"Nobody\" ignored: no object \"Nobody\""));
    EXPECT_TRUE(
        logged(trace, "warning",
               "send \"NoSuchMessage\" to \"GameManager\" ignored: no component on \"GameManager\" has the "
               "operation \"NoSuchMessage\""));
    EXPECT_TRUE(logged(trace, "warning",
                       "ignored: \"arg\": the operation \"ReturnFromLock\" takes a boolean, got string"));

    // Complete: a fade to black over 2 s, then the last level's panel, never the ordinary one.
    const auto last = events(trace, "active", {{"path", "Canvas/LastPanel"}, {"value", true}});
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NEAR(last[0]["rt"].get<double>(), 0.7 + 2.0, 0.1);
    EXPECT_TRUE(events(trace, "active", {{"path", "Canvas/Level_Complete"}, {"value", true}}).empty());
    const auto black = events(trace, "alpha", {{"path", "Canvas/Fade_Image"}, {"value", 1}});
    ASSERT_FALSE(black.empty());
    EXPECT_LT(black[0]["rt"].get<double>(), last[0]["rt"].get<double>());

    // The restart's background load: progress 0 in the frame between, then 1 as the scene comes.
    const auto progress = events(trace, "progress", {{"index", 8}});
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0]["value"], 0);
    EXPECT_EQ(progress[1]["value"], 1);
    EXPECT_EQ(progress[1]["frame"], loaded[1]["frame"]);
    EXPECT_TRUE(log_messages(trace, "error").empty()) << r.err;
}

// A tester's own build list: its scene paths are read from its folder, and it stands in for
// assets/build.json for the whole run.
TEST(DrivenLevel, ABuildListOfItsOwnReplacesTheGamesForTheRun) {
    TempFolder tmp;
    auto build = tmp.write("levels/build.json", R"({"scenes": ["first.json", null, "more/second.json"]})");
    tmp.write("levels/first.json", R"({"name": "First", "objects": [{"name": "A"}]})");
    tmp.write("levels/more/second.json", R"({"name": "Second", "objects": [{"name": "B"}]})");
    struct Case {
        std::vector<std::string> args;
        int index;  // -1: refused
        const char* name_or_error;
    };
    const Case cases[] = {
        {{}, 0, "First"},
        {{"--build-index", "2"}, 2, "Second"},
        {{"--build-index", "1"}, -1, "no scene with build index 1 in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name_or_error);
        auto trace_file = tmp.path / "t.jsonl";
        std::vector<std::string> args{"--headless",        "--build",    build.string(),
                                      "--frames",          "3",          "--trace",
                                      trace_file.string(), "--data-dir", (tmp.path / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run_game(args, tmp.path);
        if (c.index < 0) {
            EXPECT_NE(r.exit_code, 0);
            EXPECT_NE(r.err.find(c.name_or_error + build.string()), std::string::npos) << r.err;
            continue;
        }
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const auto loaded = events(test::read_trace(trace_file), "scene", {{"op", "loaded"}});
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0]["index"], c.index);
        EXPECT_EQ(loaded[0]["name"], c.name_or_error);
    }
}

// Refused whole before anything runs, with the file, the object and the field named.
TEST(DrivenLevel, FaultyBuildListsScenesAndIndicesAreRefusedWithWhereAndWhat) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> args;  // "@" + file name: that file's full path
        std::vector<std::string> messages;
    };
    const std::string bad_scene =
        R"({"name": "Bad", "objects": [{"name": "Hud", "children": [{"name": "Bar",
           "components": [{"type": "Image", "fill_amount": "full"}]}]}]})";
    const Case cases[] = {
        {"a scene of the list has a bad field",
         {{"build.json", R"({"scenes": ["good.json", "bad.json"]})"},
          {"good.json", R"({"objects": []})"},
          {"bad.json", bad_scene}},
         {"--build", "@build.json"},
         {"bad.json", "Hud/Bar", "fill_amount", "expected number, got string", "refused: 1 fault(s)"}},
        {"a path out of the list's folder",
         {{"lists/build.json", R"({"scenes": ["../good.json"]})"}, {"good.json", R"({"objects": []})"}},
         {"--build", "@lists/build.json"},
         {"scenes[0]: ../good.json is outside the build list's folder"}},
        {"a scene that is not there",
         {{"build.json", R"({"scenes": [null, "nope.json"]})"}},
         {"--build", "@build.json"},
         {"build.json: scenes[1]: no such scene file nope.json"}},
        {"no build list at all",
         {{"build.json", R"({"objects": []})"}},
         {"--build", "@build.json"},
         {"build.json: expected {\"scenes\""}},
        {"a bad scene at an index",
         {{"bad.json", bad_scene}},
         {"--scene", "@bad.json", "--as-index", "3"},
         {"bad.json", "Hud/Bar", "fill_amount"}},
        {"an index without a scene", {}, {"--as-index", "3"}, {"--as-index requires --scene"}},
        {"an index past the levels",
         {{"good.json", R"({"objects": []})"}},
         {"--scene", "@good.json", "--as-index", "12"},
         {"--as-index", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        for (auto& [name, text] : c.files) tmp.write(name, text);
        std::vector<std::string> args{"--headless",
                                      "--frames",
                                      "2",
                                      "--trace",
                                      (tmp.path / "t.jsonl").string(),
                                      "--data-dir",
                                      (tmp.path / "data").string()};
        for (auto& a : c.args) args.push_back(a[0] == '@' ? (tmp.path / a.substr(1)).string() : a);
        auto r = run_game(args, tmp.path);
        EXPECT_NE(r.exit_code, 0);
        for (auto& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
        // Nothing of a refused run was loaded.
        for (auto& e : test::read_trace(tmp.path / "t.jsonl"))
            EXPECT_NE(e.value("op", ""), "loaded") << e.dump();
    }
}

// What an inspection shows: both active states, tag, layer, the world pose through a moved and
// scaled parent, and every described field of every component as scene data would write it.
TEST(ScriptedInspection, ShowsTheObjectsStatePoseAndEveryFieldOfEveryComponent) {
    TempFolder tmp;
    auto scene = tmp.write("probe.json", R"({"name": "Probe", "objects": [
      {"name": "Rig", "position": [1, 0, 0], "scale": [2, 2, 2], "children": [
        {"name": "Btn", "tag": "Finish", "layer": "UI", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Image", "color": [1, 0, 0, 0.5], "sprite": "dot"},
                        {"type": "Button", "interactable": false,
                         "on_click": [{"target": "Rig/Hidden", "operation": "Count"}]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "SampleClickCounter"}]}]}]})");
    auto input = tmp.write("in.json", R"([
      {"at": 0, "inspect": "Rig/Btn"}, {"at": 0, "inspect": "Rig/Hidden"}, {"at": 0, "inspect": "Nope"}])");
    auto trace_file = tmp.path / "t.jsonl";
    auto r = run_game({"--headless", "--scene", scene.string(), "--frames", "2", "--input", input.string(),
                       "--trace", trace_file.string(), "--data-dir", (tmp.path / "data").string()},
                      tmp.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto trace = test::read_trace(trace_file);
    const auto seen = events(trace, "inspect");
    ASSERT_EQ(seen.size(), 2u) << r.err;

    const json& btn = seen[0];
    EXPECT_EQ(btn["path"], "Rig/Btn");
    EXPECT_EQ(btn["active_self"], true);
    EXPECT_EQ(btn["active_in_hierarchy"], true);
    EXPECT_EQ(btn["tag"], "Finish");
    EXPECT_EQ(btn["layer"], 5);
    EXPECT_EQ(btn["position"], json({3, 4, 6}));
    EXPECT_EQ(btn["rotation"], json({0, 90, 0}));
    EXPECT_EQ(btn["scale"], json({2, 2, 2}));
    ASSERT_EQ(btn["components"].size(), 2u);
    EXPECT_EQ(btn["components"][0], json::parse(R"({"type": "Image", "enabled": true, "fields":
        {"color": [1, 0, 0, 0.5], "raycast_target": true, "sprite": "dot", "fill_amount": 1}})"));
    EXPECT_EQ(btn["components"][1], json::parse(R"({"type": "Button", "enabled": true, "fields":
        {"interactable": false, "target_image": null,
         "on_click": [{"target": "Rig/Hidden", "operation": "Count"}]}})"));

    EXPECT_EQ(seen[1]["active_self"], false);
    EXPECT_EQ(seen[1]["active_in_hierarchy"], false);
    EXPECT_TRUE(logged(trace, "warning", "inspect \"Nope\" ignored: no object \"Nope\""));
}

}  // namespace
}  // namespace si
