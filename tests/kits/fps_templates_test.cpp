// The player, NPC and stone templates that levels reuse, and the demo scene built from them: they
// load without faults and come out wired (cameras, colliders, references inside each copy).

#include <gtest/gtest.h>

#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_breakable.h"
#include "kits/fps/fps_npc.h"
#include "kits/fps/fps_player.h"
#include "kits/fps/fps_stone_thrower.h"
#include "kits/fps/fps_types.h"
#include "kits/fps/fps_walker.h"
#include "kits/kit_types.h"

namespace si {
namespace {

struct Content {
    // The lambda runs as part of initialising the world, so the component types are registered and
    // the assets directory is set before the World is constructed. Templates and scenes name their
    // components by type, so registration has to come before loading.
    World world{[] {
        register_kit_types();
        register_physics_types();
        register_navigation_types();
        register_fps_types();
        WorldOptions o;
        o.assets_dir = SI_ASSETS_DIR;
        return o;
    }()};
    // Loads a template and instantiates it, turning each log line captured on the way into a test
    // failure. Load errors arrive through err instead, since the capture starts only after the
    // load. On failure it returns an empty object, so the caller's reference stays valid while the
    // test is already marked as failed.
    SceneObject& copy(const char* path) {
        std::string err;
        TemplateRef t = world.assets().get<ObjectTemplate>(path, &err);
        EXPECT_TRUE(t) << err;
        LogCapture log;
        SceneObject* o = t ? t->instantiate(world) : nullptr;
        for (auto& l : log.lines()) ADD_FAILURE() << path << ": " << l.message;
        EXPECT_NE(o, nullptr);
        return o ? *o : world.create_object("missing");
    }
};

TEST(FpsTemplates, ThePlayerHasHisCapsuleHealthWalkerCameraAndStones) {
    Content c;
    SceneObject& p = c.copy("templates/player.json");
    EXPECT_EQ(p.tag(), "Player");
    auto* mover = p.get_component<CharacterMover>();
    auto* walker = p.get_component<FpsWalker>();
    auto* thrower = p.get_component<FpsStoneThrower>();
    // Asserted together because the checks below dereference these pointers.
    ASSERT_TRUE(mover && walker && thrower && p.get_component<FpsPlayer>());
    SceneObject* head = p.find_child("Head");
    ASSERT_NE(head, nullptr);
    // Compared with this copy's own child, so a reference left pointing at anything outside the
    // copy would fail.
    EXPECT_EQ(walker->head.get(), head) << "the reference points into the copy";
    EXPECT_EQ(thrower->camera.get(), head);
    EXPECT_EQ(head->tag(), "MainCamera");
    EXPECT_NE(head->get_component<Camera>(), nullptr);
    // The walker's standing capsule is the mover's, feet at the object's origin.
    EXPECT_FLOAT_EQ(mover->height, walker->stand_height);
    // A centre at half the height puts the bottom of the capsule at local y = 0.
    EXPECT_FLOAT_EQ(mover->centre.y, 0.5f * mover->height);
    EXPECT_LT(walker->crouch_height, walker->stand_height);
    // A capsule's two round ends alone take up twice the radius, so the crouched height may not be
    // less than that.
    EXPECT_GE(walker->crouch_height, 2 * mover->radius);
    // Stones start clear of his own capsule.
    EXPECT_GT(thrower->spawn_distance, mover->radius + 0.15f);
    ASSERT_TRUE(thrower->stone_template);
    // Both sides are resolved file paths, which shows that the player throws the same stone
    // template the next test examines.
    EXPECT_EQ(thrower->stone_template->source(),
              c.world.assets().resolve("templates/stone.json").value().string());
}

TEST(FpsTemplates, AStoneIsTaggedAndHasABodyAndItsRestingRule) {
    Content c;
    SceneObject& s = c.copy("templates/stone.json");
    EXPECT_EQ(s.tag(), "Stone");
    EXPECT_NE(s.get_component<PhysicsBody>(), nullptr);
    EXPECT_NE(s.get_component<SphereCollider>(), nullptr);
    EXPECT_NE(s.get_component<FpsStone>(), nullptr);
}

TEST(FpsTemplates, AnNpcHasItsAgentColliderAndPatrol) {
    Content c;
    SceneObject& n = c.copy("templates/npc.json");
    EXPECT_EQ(n.tag(), "Enemy");
    EXPECT_NE(n.get_component<NavAgent>(), nullptr);
    EXPECT_NE(n.get_component<CapsuleCollider>(), nullptr);
    auto* npc = n.get_component<FpsNpc>();
    ASSERT_NE(npc, nullptr);
    // The template's own range is positive, which gives the demo scene's override to 0 something
    // to replace.
    EXPECT_GT(npc->attack_range, 0);
    EXPECT_TRUE(npc->walk_on_patrol);
}

TEST(FpsTemplates, TheDemoSceneLoadsWithItsPondCrateGuardAndPlayer) {
    Content c;
    std::vector<std::string> errors;
    // The scene's objects are looked up straight after this call, with no world step in between.
    // On failure the first collected error is printed.
    ASSERT_TRUE(
        c.world.scenes().load_file_now(c.world.assets().resolve("scenes/fps_demo.json").value(), -1, &errors))
        << (errors.empty() ? "" : errors.front());
    SceneObject* pond = c.world.find("Pond");
    ASSERT_NE(pond, nullptr);
    EXPECT_NE(pond->get_component<WaterVolume>(), nullptr);
    EXPECT_TRUE(pond->get_component<BoxCollider>()->is_trigger);
    auto* crate = c.world.find("Crate")->get_component<FpsBreakable>();
    ASSERT_NE(crate, nullptr);
    // The debris is looked up with inactive objects included, so the check holds whether or not it
    // is switched on when the scene loads.
    EXPECT_EQ(crate->break_effect.get(), c.world.find_including_inactive("Crate/Debris"));
    auto* guard = c.world.find("Guard")->get_component<FpsNpc>();
    ASSERT_NE(guard, nullptr);
    // The exact count is asserted first because the next line indexes the list.
    ASSERT_EQ(guard->waypoints.size(), 2u);
    EXPECT_EQ(guard->waypoints[0].get(), c.world.find("Waypoints/North"));
    EXPECT_EQ(guard->attack_range, 0) << "the scene's override wins";
    EXPECT_NE(c.world.find("Player")->get_component<FpsWalker>(), nullptr);
}

}  // namespace
}  // namespace si
