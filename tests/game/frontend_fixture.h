#pragma once
// A run of the game's real launch and menu scenes in a fresh world: a content folder that holds
// the shipped scenes and templates with a build list of its own (0 launch, 1 to 8 a tiny level,
// 9 the menu), in-memory settings, a trace, and the ad networks under the test's control.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/settings/memory_settings.h"
#include "engine/ui/click.h"
#include "game/ads/ads_types.h"
#include "game/frontend/frontend_types.h"
#include "game/game_types.h"
#include "game/scripting/scripting_types.h"
#include "kits/ads/ad_network_sim.h"
#include "kits/ads/ad_sdk_types.h"
#include "kits/kit_types.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game::test {

inline void register_front_end() {
    si::register_kit_types();
    si::register_ad_sdk_types();
    register_game_types();
    register_scripting_types();
    register_ads_types();
    register_frontend_types();
}

inline const char* kTinyLevel = R"({"name": "TinyLevel", "objects": [{"name": "Ground"}]})";

struct FrontEndRun {
    si::test::TempFolder folder;
    si::MemorySettings settings;
    si::Trace trace;
    std::unique_ptr<si::World> world;
    std::vector<std::string> opened;  // links handed to the browser

    // Starts at the scene with this build index (0 launch, 9 menu), loaded at once; `prepare`
    // runs on the fresh world just before (stored settings, the level state's MenuScreen). Levels
    // 1 to `levels_with_scenes` have a (tiny) scene in the build list, the others none.
    explicit FrontEndRun(int build_index, std::function<void(si::World&)> prepare = {},
                         int levels_with_scenes = 8) {
        register_front_end();
        namespace fs = std::filesystem;
        fs::path assets(SI_ASSETS_DIR);
        fs::create_directory_symlink(assets / "scenes", folder.path / "scenes");
        fs::create_directory_symlink(assets / "templates", folder.path / "templates");
        fs::create_directory_symlink(assets / "sounds", folder.path / "sounds");
        fs::create_directory_symlink(assets / "materials", folder.path / "materials");  // the menu's island
        folder.write("tiny_level.json", kTinyLevel);
        nlohmann::json scenes = nlohmann::json::array({"scenes/launch.json"});
        for (int level = 1; level <= 8; ++level)
            scenes.push_back(level <= levels_with_scenes ? nlohmann::json("tiny_level.json")
                                                         : nlohmann::json());
        scenes.push_back("scenes/menu.json");
        folder.write("build.json", nlohmann::json({{"scenes", scenes}}).dump());
        si::WorldOptions wo;
        wo.settings = &settings;
        wo.trace = &trace;
        wo.assets_dir = folder.path.string();
        world = std::make_unique<si::World>(wo);
        world->app().set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        si::AdNetworkSim::of(*world).settings.manual = true;
        if (prepare) prepare(*world);
        std::string error;
        EXPECT_TRUE(world->scenes().load_build_list(&error)) << error;
        std::vector<std::string> errors;
        const si::BuildEntry* e = world->scenes().entry(build_index);
        EXPECT_NE(e, nullptr);
        bool ok = e && world->scenes().load_file_now(world->assets().resolve(e->path).value(), build_index,
                                                     &errors);
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
    }

    si::World& w() { return *world; }
    void frames(int n) { si::test::run_frames(*world, n); }
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // Including inactive objects; a test that needs the object asserts it is there.
    si::SceneObject* find(const std::string& path) { return world->find_including_inactive(path); }
    bool active(const std::string& path) {
        si::SceneObject* o = world->find_including_inactive(path);
        return o && o->active_in_hierarchy();
    }
    void click(const std::string& path) {
        std::string why;
        EXPECT_TRUE(si::click_object(*world, path, &why)) << path << ": " << why;
    }
    std::vector<nlohmann::json> events(const std::string& ev,
                                       const nlohmann::json& having = nlohmann::json::object()) const {
        return si::test::events(trace, ev, having);
    }
    // Position of the first matching event in the whole trace, -1 if none.
    int index_of(const std::string& ev, const nlohmann::json& having) const {
        return si::test::find_from(si::test::trace_events(trace), 0, ev, having);
    }
};

}  // namespace game::test
