// The nav meshes baked beside the game's scenes fit those scenes as they are now: a level edited
// since its bake would bake at load again and load slowly. `silent-isle bake-navmesh` writes them.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/navigation/baked_nav_mesh.h"
#include "engine/navigation/navigation_world.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "game/game_types.h"

namespace game {
namespace {

TEST(BakedNavMeshes, EveryBuildListSceneWithANavMeshLoadsItFromItsCurrentBakedFile) {
    register_game_types();
    si::WorldOptions options;
    options.assets_dir = SI_ASSETS_DIR;
    std::vector<si::BuildEntry> scenes;
    {
        si::World w(options);
        std::string error;
        ASSERT_TRUE(w.scenes().load_build_list(&error)) << error;
        scenes = w.scenes().build_list();
    }
    int with_nav_mesh = 0;
    for (const si::BuildEntry& e : scenes) {
        if (e.file.empty()) continue;
        si::World w(options);
        std::vector<std::string> errors;
        ASSERT_TRUE(w.scenes().load_file_now(e.file, e.index, &errors)) << e.path;
        si::NavigationWorld* nav = w.system_if_present<si::NavigationWorld>();
        if (!nav || !nav->ready()) continue;
        ++with_nav_mesh;
        EXPECT_TRUE(nav->from_baked_file())
            << e.path << ": " << si::baked_nav_mesh_file(e.path).string()
            << " is missing or was baked from other geometry; run `silent-isle bake-navmesh`";
    }
    EXPECT_GT(with_nav_mesh, 0) << "no scene of the build list has a nav mesh";
}

}  // namespace
}  // namespace game
