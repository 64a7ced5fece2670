/*
 * Lays out a temporary asset folder, builds a world that reads from it and loads the level scene
 * there, so a constructed LevelRun is ready for its first frame. Templates, sounds, build list and
 * scene file have to be on disk, and the unlock count in the settings, before the world starts
 * loading.
 */
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/scene_manager.h"
#include "game/game_types.h"
#include "game/level/progress.h"
#include "support/trace_view.h"

namespace game::test {

LevelRun::LevelRun(int build_index, int levels_unlocked) {
    register_game_types();
    // The level uses the real templates (the player and what he throws) and the sounds they play;
    // the rest is the fixture.
    std::filesystem::copy(std::filesystem::path(SI_ASSETS_DIR) / "templates", folder.path / "templates",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directory_symlink(std::filesystem::path(SI_ASSETS_DIR) / "sounds",
                                              folder.path / "sounds");
    std::string list = "{\"scenes\": [";
    // Makes ten entries, indices 0 to 9, that name the same file; the comma goes in front of each
    // entry but the first, which keeps the JSON valid.
    for (int i = 0; i <= 9; ++i) list += std::string(i ? ", " : "") + "\"scenes/level.json\"";
    folder.write("build.json", list + "]}");
    auto scene = folder.write("scenes/level.json", kLevelScene);
    // Stored before the load, so code that runs while the level loads already sees this count.
    settings.set_int(kLevelsUnlocked, levels_unlocked);
    si::WorldOptions wo;
    wo.settings = &settings;
    wo.trace = &trace;
    wo.assets_dir = folder.path.string();
    world = std::make_unique<si::World>(wo);
    std::string error;
    EXPECT_TRUE(world->scenes().load_build_list(&error)) << error;
    std::vector<std::string> errors;
    bool ok = world->scenes().load_file_now(scene, build_index, &errors);
    // The list may be empty even on failure, so it is checked before front() is read.
    EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
}

si::SceneObject& LevelRun::find(const char* path) {
    si::SceneObject* o = world->find_including_inactive(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

int LevelRun::count(const std::string& ev, const nlohmann::json& having) const {
    return int(si::test::events(trace, ev, having).size());
}

}  // namespace game::test
