/*
 * Supplies one scene as JSON text and a struct that owns what a run of it needs. The world gets
 * pointers to the settings and the trace, which lets a test preset the first and query the second.
 * A test constructs a LevelRun, advances it by frames or seconds, then looks objects up by path or
 * counts traced events.
 */
#pragma once
// A small level: the HUD with every panel, the screen fader, the level state and a player, loaded
// from scene data into a fresh world at a chosen build index.

#include <memory>
#include <string>

#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "engine/settings/memory_settings.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game::test {

// Components name other objects by path, so renaming an object means changing those strings and
// the paths in the tests. Tests also lean on the starting values: the bar's fill of 0.5 differs
// from the values they expect later, and Gate starts off while Wall starts on, so a switch in
// either direction shows.
inline const char* kLevelScene = R"({
  "name": "FixtureLevel",
  "objects": [
    {"name": "Game", "components": [{"type": "GameManager", "uicontroller": "Canvas", "Player": "Player",
       "LevelEnemies": 3, "Txt_Chapter": "Chapter 1", "Txt_LvlDescription": "The shore", "Txt_Task": "Find the boat",
       "Fade_Obj": "Canvas/Fader", "StartCrouch": true}]},
    {"name": "Player", "tag": "Player", "template": "templates/player.json"},
    {"name": "Canvas", "components": [{"type": "Canvas"},
       {"type": "UIController", "GM": "Game", "Level_Start": "Canvas/Level_Start", "Level_Complete": "Canvas/Level_Complete",
        "Level_Fail": "Canvas/Level_Fail", "Level_Load": "Canvas/Level_Load", "Level_Pause": "Canvas/Level_Pause",
        "B_Pause": "Canvas/B_Pause", "AsyncProgress": "Canvas/Level_Load/Progress", "AsyncImage": "Canvas/Level_Load/Bar",
        "Txt_Chapter": "Canvas/Level_Start/Chapter", "Txt_LvlDescription": "Canvas/Level_Start/Description",
        "LastPanel": "Canvas/LastPanel", "HealthBar": "Canvas/In_Game/Health", "In_Game": "Canvas/In_Game",
        "Dialogue": "Canvas/Dialogue", "Txt_Current_Task": "Canvas/Level_Start/Task",
        "Txt_Level_Failed": "Canvas/Level_Fail/Cause", "InGame": "Canvas/In_Game", "Txt_Task": "Canvas/In_Game/Task",
        "Fade_Image": "Canvas/FadeImage"}],
     "children": [
       {"name": "Level_Start", "children": [
          {"name": "Chapter", "components": [{"type": "Text"}]},
          {"name": "Description", "components": [{"type": "Text"}]},
          {"name": "Task", "components": [{"type": "Text"}]}]},
       {"name": "Level_Complete", "active": false},
       {"name": "Level_Fail", "active": false, "children": [{"name": "Cause", "components": [{"type": "Text"}]}]},
       {"name": "Level_Load", "active": false, "children": [
          {"name": "Progress", "components": [{"type": "Text"}]},
          {"name": "Bar", "components": [{"type": "Image"}]}]},
       {"name": "Level_Pause", "active": false},
       {"name": "B_Pause"},
       {"name": "LastPanel", "active": false},
       {"name": "In_Game", "children": [
          {"name": "Health", "components": [{"type": "Image", "fill_amount": 0.5}]},
          {"name": "Task", "components": [{"type": "Text"}]}]},
       {"name": "Dialogue", "active": false},
       {"name": "FadeImage", "components": [{"type": "Image", "raycast_target": false}]},
       {"name": "Fader", "components": [{"type": "Image", "raycast_target": false}, {"type": "Fade_"}]}
     ]},
    {"name": "Gate", "active": false},
    {"name": "Wall"}
  ]
})";

// A fresh run with the fixture level at `build_index` (every index of the build list holds it).
struct LevelRun {
    // Members are destroyed in reverse order, so the world goes first, while the settings, the
    // trace and the folder it was given still exist. Keep the world below them.
    si::test::TempFolder folder;
    si::MemorySettings settings;
    si::Trace trace;
    std::unique_ptr<si::World> world;

    explicit LevelRun(int build_index, int levels_unlocked = 1);
    si::World& w() { return *world; }
    si::SceneObject& find(const char* path);  // including inactive objects; fails the test if missing
    void frames(int n) { si::test::run_frames(*world, n); }
    // Counts 60 frames to a second and adds 0.5 so that the cut to int rounds to the nearest
    // frame: 2 seconds give int(120.5), which is 120.
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // Looks at the whole trace since construction, not just the latest frames. A test interested
    // in one step has to take a count before it and compare.
    int count(const std::string& ev, const nlohmann::json& having = nlohmann::json::object()) const;
};

}  // namespace game::test
