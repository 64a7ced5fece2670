/*
 * Builds a small level on disk, loads it into a world, and lets tests drive it and read back what
 * happened. The constructor works in a fixed order: it registers the types, fills the folder with
 * assets and the scene, and only then makes the world on that folder. Later steps write to the
 * trace, from which the stealth events are parsed. A failed load does not throw here but is kept
 * for the test to check.
 */
#include "stealth_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/scene_manager.h"
#include "game/game_types.h"
#include "level_fixture.h"
#include "support/spy.h"

namespace game::test {

StealthLevel::StealthLevel(const std::string& extra, bool start_crouched) {
    register_game_types();
    std::filesystem::copy(std::filesystem::path(SI_ASSETS_DIR) / "templates", folder.path / "templates",
                          std::filesystem::copy_options::recursive);
    // The player's template plays the real sounds.
    std::filesystem::create_directory_symlink(std::filesystem::path(SI_ASSETS_DIR) / "sounds",
                                              folder.path / "sounds");
    // The same scene is listed twice, so one file fills two places in the build list.
    folder.write("build.json", R"({"scenes": ["scenes/level.json", "scenes/level.json"]})");
    nlohmann::json scene = nlohmann::json::parse(kLevelScene);
    for (auto& o : scene["objects"]) {
        if (o["name"] == "Game") o["components"][0]["StartCrouch"] = start_crouched;
    }
    scene["objects"].push_back(
        nlohmann::json::parse(R"({"name": "Floor", "static": true, "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]})"));
    // The extra text has to be a JSON array of objects; "[]" adds nothing, while an empty string
    // fails to parse and throws.
    for (auto& o : nlohmann::json::parse(extra)) scene["objects"].push_back(o);
    auto file = folder.write("scenes/level.json", scene.dump(2));
    si::WorldOptions wo;
    wo.settings = &settings;
    wo.trace = &trace;
    wo.assets_dir = folder.path.string();
    world = std::make_unique<si::World>(wo);
    std::string error;
    EXPECT_TRUE(world->scenes().load_build_list(&error)) << error;
    loaded = world->scenes().load_file_now(file, 1, &load_errors);
}

si::SceneObject& StealthLevel::find(const char* path) {
    si::SceneObject* o = world->find_including_inactive(path);
    if (!o) throw std::runtime_error(std::string("no object ") + path);
    return *o;
}

void StealthLevel::frames(int n) {
    si::test::run_frames(*world, n);
}

std::vector<std::pair<std::string, bool>> StealthLevel::stealth_events() const {
    std::vector<std::pair<std::string, bool>> out;
    for (auto& l : trace.lines()) {
        auto j = nlohmann::json::parse(l);
        // The default makes a trace line without "ev" count as no match instead of throwing.
        if (j.value("ev", "") == "stealth")
            out.emplace_back(j["what"].get<std::string>(), j["value"].get<bool>());
    }
    return out;
}

}  // namespace game::test
