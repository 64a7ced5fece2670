/*
 * Builds the small level that the puzzle tests run in and reads back what happened there. The
 * constructor registers the component types, links the real asset folders into a temporary one,
 * writes a scene made from the level fixture's JSON plus the test's objects, and loads it into a
 * new seeded world. The world then advances as a test runs frames; find() looks up its objects,
 * and the event helpers filter the trace it has been given.
 */
#include "puzzle_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../level_fixture.h"
#include "engine/scene/scene_manager.h"
#include "game/game_types.h"
#include "support/trace_view.h"

namespace game::test {

void MessageSpy::describe(si::TypeBuilder<MessageSpy>& t) {
    // Described like the game's own types: a test program runs its cases in one process (the
    // sanitizer build's shards), where the type reference's test sees every type registered.
    t.operation("Opened", &MessageSpy::Opened).about("counts a door's opened message");
    t.operation("Alarm", &MessageSpy::Alarm).about("counts an alarm message");
}

PuzzleRun::PuzzleRun(const std::string& objects, const std::string& inventory, uint32_t seed) {
    register_game_types();
    si::TypeRegistry::global().add<MessageSpy>();
    namespace fs = std::filesystem;
    // The real content the puzzles and the player use; the scene is the fixture's.
    for (const char* dir : {"templates", "materials", "sounds", "clips", "textures"})
        if (fs::exists(fs::path(SI_ASSETS_DIR) / dir))
            fs::create_directory_symlink(fs::path(SI_ASSETS_DIR) / dir, folder.path / dir);
    auto scene = nlohmann::json::parse(kLevelScene);
    // The Player's components are replaced as a whole, so it carries nothing but an LHInventory
    // with the test's entries.
    for (auto& o : scene["objects"])
        if (o["name"] == "Player")
            o["components"] = nlohmann::json::array(
                {{{"type", "LHInventory"}, {"inventory", nlohmann::json::parse(inventory)}}});
    scene["objects"].push_back({{"name", "Spy"}, {"components", {{{"type", "TestMessageSpy"}}}}});
    for (auto& o : nlohmann::json::parse(objects)) scene["objects"].push_back(o);
    folder.write("build.json", R"({"scenes": ["scenes/level.json"]})");
    auto file = folder.write("scenes/level.json", scene.dump());
    si::WorldOptions wo;
    wo.settings = &settings;
    wo.trace = &trace;
    wo.assets_dir = folder.path.string();
    wo.seed = seed;
    world = std::make_unique<si::World>(wo);
    world->log().set_echo(false);
    // The capture starts before the scene loads, so warnings written during loading can be tested
    // too.
    log = std::make_unique<si::LogCapture>();
    std::string error;
    // EXPECT is used because the fatal ASSERT macros return from the function and do not compile
    // in a constructor.
    EXPECT_TRUE(world->scenes().load_build_list(&error)) << error;
    std::vector<std::string> errors;
    EXPECT_TRUE(world->scenes().load_file_now(file, 1, &errors)) << (errors.empty() ? "" : errors.front());
}

si::SceneObject& PuzzleRun::find(const std::string& path) {
    si::SceneObject* o = world->find_including_inactive(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

std::vector<nlohmann::json> PuzzleRun::events(const std::string& ev, const nlohmann::json& having) const {
    return si::test::events(trace, ev, having);
}

int PuzzleRun::count(const std::string& ev, const nlohmann::json& having) const {
    return int(events(ev, having).size());
}

// An empty path leaves the path out of the filter, so events from any object count.
int PuzzleRun::puzzle_events(const std::string& event, const std::string& path) const {
    nlohmann::json having = {{"event", event}};
    if (!path.empty()) having["path"] = path;
    return count("puzzle", having);
}

// The frame between the two touches lets the game see the Began on its own.
void PuzzleRun::tap(si::Vec2 at, int finger) {
    touch(si::TouchPhase::Began, at, finger);
    frames(1);
    touch(si::TouchPhase::Ended, at, finger);
    frames(1);
}

}  // namespace game::test
