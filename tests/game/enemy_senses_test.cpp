// The enemy's vision (a volume plus a line of sight, latched), its knife (a box volume switched
// by the attack clip's events, one hit per entry) and the one-shot pause of a framework NPC.

#include <gtest/gtest.h>

#include "enemy_fixture.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/object_template.h"
#include "game/enemies/ai_give_damage.h"
#include "game/enemies/ai_vision.h"
#include "game/enemies/ai_weapon.h"
#include "game/enemies/enemy_.h"
#include "game/game_types.h"
#include "game_world_fixture.h"
#include "kits/fps/fps_npc.h"
#include "kits/fps/fps_player.h"
#include "support/spy.h"

namespace game {
namespace {

using test::EnemyYard;

// The vision alone: an enemy whose state machine is off, so that it stands where it is with its
// vision 1.6 m up, looking along +z.
struct StandingEnemy : EnemyYard {
    StandingEnemy() { ai->set_enabled(false); }
};

TEST(AI_Vision, ABlockedLineIsTriedEveryStepAndTheFirstClearStepDetects) {
    StandingEnemy y;
    y.wall(si::Vec3(0, 1.5f, 4), si::Vec3(2, 3, 0.4f));
    y.put_player(si::Vec3(0, 0, 8));  // inside the volume, behind the wall
    y.seconds(1);
    EXPECT_TRUE(y.vision->Enemy_In_Range);
    EXPECT_EQ(y.vision->_Player.get(), y.player);
    EXPECT_FALSE(y.vision->Enemy_Detected);
    ASSERT_TRUE(y.vision->R_Hit.object());
    EXPECT_EQ(y.vision->R_Hit.object()->name(), "Wall") << "the last line met the wall";

    // Round the wall, still inside the volume: seen at the first clear step. A line sees the
    // world as the last step left it, so that is the step after the one that moved him.
    y.put_player(si::Vec3(2.4f, 0, 8));
    y.w.step(0.02);
    EXPECT_FALSE(y.vision->Enemy_Detected);
    y.w.step(0.02);
    EXPECT_TRUE(y.vision->Enemy_Detected);
    EXPECT_EQ(y.vision->R_Hit.object(), y.player);
}

TEST(AI_Vision, DetectionLatchesBehindCoverUntilThePlayerLeavesAndReEntryNeedsANewLine) {
    StandingEnemy y;
    y.wall(si::Vec3(0, 1.5f, 4), si::Vec3(2, 3, 0.4f));
    y.put_player(si::Vec3(2.4f, 0, 8));
    y.seconds(0.2);
    ASSERT_TRUE(y.vision->Enemy_Detected);
    // Hiding behind the wall inside the volume changes nothing.
    y.put_player(si::Vec3(0, 0, 8));
    y.seconds(2);
    EXPECT_TRUE(y.vision->Enemy_Detected);
    EXPECT_EQ(y.vision->R_Hit.object(), y.player) << "no line test while detected";
    // Out of the volume: outside again.
    y.put_player(si::Vec3(15, 0, 8));
    y.seconds(0.1);
    EXPECT_FALSE(y.vision->Enemy_Detected);
    EXPECT_FALSE(y.vision->Enemy_In_Range);
    EXPECT_EQ(y.vision->_Player.get(), nullptr);
    // Back in behind the wall: inside but not seen until a clear line.
    y.put_player(si::Vec3(0, 0, 8));
    y.seconds(1);
    EXPECT_TRUE(y.vision->Enemy_In_Range);
    EXPECT_FALSE(y.vision->Enemy_Detected);
}

TEST(AI_Vision, AnyOneOfSeveralPlayerCollidersLeavingEndsTheSighting) {
    StandingEnemy y;
    // A second collider tagged "Player" 1.2 m to his right.
    si::SceneObject& pack = y.w.create_object("Pack", y.player);
    pack.set_tag("Player");
    pack.transform().set_local_position(si::Vec3(1.2f, 1, 0));
    pack.add_component<si::BoxCollider>();
    y.put_player(si::Vec3(1, 0, 5));
    y.seconds(0.2);
    ASSERT_TRUE(y.vision->Enemy_Detected);
    // The pack crosses the volume's side (x = 3) while his capsule stays inside.
    y.put_player(si::Vec3(2.45f, 0, 5));
    y.seconds(0.1);
    EXPECT_FALSE(y.vision->Enemy_Detected);
    EXPECT_FALSE(y.vision->Enemy_In_Range);
    EXPECT_EQ(y.vision->_Player.get(), nullptr);
    y.seconds(1);
    EXPECT_FALSE(y.vision->Enemy_Detected) << "nothing re-entered, so nothing is tested";
}

TEST(AI_Vision, OnlyTheHitCollidersOwnTagCounts) {
    StandingEnemy y;
    // A collider on a child of the player that is not itself tagged blocks the line: his tag
    // on the parent does not count.
    si::SceneObject& shield = y.w.create_object("Shield", y.player);
    shield.transform().set_local_position(si::Vec3(0, 1, -0.9f));
    shield.add_component<si::BoxCollider>().size = si::Vec3(2, 3, 0.2f);
    y.put_player(si::Vec3(0, 0, 6));
    y.seconds(1);
    EXPECT_TRUE(y.vision->Enemy_In_Range);
    EXPECT_FALSE(y.vision->Enemy_Detected);
    ASSERT_TRUE(y.vision->R_Hit.object());
    EXPECT_EQ(y.vision->R_Hit.object()->name(), "Shield");
}

// A knife volume with AI_Give_Damage on an enemy's hand, and the player standing in its reach.
struct KnifeYard : test::TracedGameWorld {
    si::SceneObject& enemy = w.create_object("Enemy");
    si::SceneObject& knife = w.create_object("Knife", &enemy);
    si::SceneObject& player = w.create_object("Player");
    si::BoxCollider* blade = nullptr;
    AI_Weapon* weapon = nullptr;
    si::FpsPlayer* health = nullptr;

    KnifeYard() {
        knife.transform().set_local_position(si::Vec3(0, 1, 1));
        blade = &knife.add_component<si::BoxCollider>();
        blade->is_trigger = true;
        blade->size = si::Vec3(0.5f, 0.5f, 1);
        blade->set_enabled(false);
        knife.add_component<AI_Give_Damage>().Damage_Value = 25;
        weapon = &enemy.add_component<AI_Weapon>();
        weapon->CurrentWeapon.reset(&knife);
        player.set_tag("Player");
        player.transform().set_position(si::Vec3(0, 0, 1.6f));
        player.add_component<si::CharacterMover>();
        health = &player.add_component<si::FpsPlayer>();
    }
    void step(int n = 1) { si::test::run_frames(w, n, 0.02); }
    int hits() const {
        int n = 0;
        for (auto& l : trace.lines()) n += l.find("\"ev\":\"damage\"") != std::string::npos;
        return n;
    }
};

TEST(AI_Weapon, TheSwitchedOnKnifeHurtsOncePerEntryAndTheSwitchedOffKnifeHurtsNobody) {
    KnifeYard k;
    k.step(10);
    EXPECT_EQ(k.hits(), 0) << "the volume is off";
    k.weapon->Knife_Anim_Start();
    k.step(10);
    EXPECT_EQ(k.hits(), 1) << "one entry, however long he stays";
    EXPECT_FLOAT_EQ(k.health->health, 75);
    // He steps out and back in during the same strike: hurt twice.
    k.player.transform().set_position(si::Vec3(0, 0, 5));
    k.step(2);
    k.player.transform().set_position(si::Vec3(0, 0, 1.6f));
    k.step(2);
    EXPECT_EQ(k.hits(), 2);
    k.weapon->Knife_Anim_End();
    EXPECT_FALSE(k.blade->enabled());
    k.step(10);
    EXPECT_EQ(k.hits(), 2);
    // The next strike is a new entry.
    k.weapon->Knife_Anim_Start();
    k.step(1);
    EXPECT_EQ(k.hits(), 3);
    EXPECT_FLOAT_EQ(k.health->health, 25);
    // The trace says who was hurt, by how much and what is left.
    const std::string last = k.trace.lines().back();
    EXPECT_NE(last.find("\"path\":\"Player\",\"amount\":25.0,\"health\":25.0"), std::string::npos) << last;
}

TEST(AI_Weapon, TheKnifeIgnoresWhatCarriesNoPlayerComponentAndTheAnimationEventsReachItByName) {
    KnifeYard k;
    si::SceneObject& crate = k.w.create_object("Crate");
    crate.transform().set_position(si::Vec3(0.3f, 0, 1.2f));
    crate.add_component<si::CharacterMover>();
    k.player.transform().set_position(si::Vec3(0, 0, 9));
    k.enemy.send_message("Knife_Anim_Start");  // as the attack clip's event does
    k.step(5);
    EXPECT_TRUE(k.blade->enabled());
    EXPECT_EQ(k.hits(), 0);
    k.enemy.send_message("Knife_Anim_End");
    EXPECT_FALSE(k.blade->enabled());
}

TEST(AI_Weapon, AKnifeWithoutItsBoxIsReportedOnce) {
    KnifeYard k;
    si::SceneObject& bare = k.w.create_object("Bare");
    k.weapon->CurrentWeapon.reset(&bare);
    si::LogCapture log;
    k.weapon->Knife_Anim_Start();
    k.weapon->Knife_Anim_End();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("AI_Weapon on \"Enemy\": CurrentWeapon \"Bare\" has no BoxCollider to switch"));
}

// A framework NPC on patrol through an Enemy_ volume.
struct PauseYard {
    si::World w{[] {
        register_game_types();
        return si::WorldOptions{};
    }()};
    si::SceneObject& volume = w.create_object("Pause");
    si::SceneObject& npc_obj = w.create_object("Guard");
    si::FpsNpc* npc = nullptr;
    Enemy_* pause = nullptr;
    PauseYard() {
        si::SceneObject& floor = w.create_object("Floor");
        floor.set_static(true);
        floor.transform().set_position(si::Vec3(0, -0.5f, 0));
        floor.add_component<si::BoxCollider>().size = si::Vec3(40, 1, 40);
        si::SceneObject& a = w.create_object("A");
        si::SceneObject& b = w.create_object("B");
        a.transform().set_position(si::Vec3(0, 0, 10));
        b.transform().set_position(si::Vec3(0, 0, -10));
        npc_obj.set_tag("Enemy");
        npc_obj.set_active(false);
        npc_obj.add_component<si::CharacterMover>();  // a mover, so that volumes see it pass
        npc_obj.add_component<si::NavAgent>().speed = 2;
        npc = &npc_obj.add_component<si::FpsNpc>();
        npc->waypoints = {si::ObjectRef(&a), si::ObjectRef(&b)};
        npc->attack_range = 0;
        npc_obj.set_active(true);
        volume.transform().set_position(si::Vec3(0, 1, 4));
        volume.add_component<si::BoxCollider>().is_trigger = true;
        pause = &volume.add_component<Enemy_>();
        pause->AI_Enemy.reset(npc);
    }
};

TEST(Enemy_, TheFirstEnemyInPausesTheNpcTenSecondsOnceAndLaterEntriesDoNotStretchIt) {
    PauseYard p;
    ASSERT_TRUE([&] {
        for (int i = 0; i < 60 * 5; ++i) {
            p.w.step(1.0 / 60);
            if (p.npc->stand_watch) return true;
        }
        return false;
    }()) << "the NPC walked into the volume";
    const double entered = p.w.time().time();
    EXPECT_FALSE(p.npc->walk_on_patrol);
    // Another enemy comes in 3 s later: one more Wait, which the first one's end cuts off.
    si::test::run_frames(p.w, 180);
    si::SceneObject& other = p.w.create_object("Other");
    other.set_tag("Enemy");
    p.pause->on_trigger_enter(other.add_component<si::BoxCollider>());
    EXPECT_TRUE(p.volume.active_self());
    while (p.volume.active_self() && p.w.time().time() < entered + 20) p.w.step(1.0 / 60);
    EXPECT_NEAR(p.w.time().time() - entered, 10.0, 1.0 / 60 + 1e-9);
    EXPECT_FALSE(p.npc->stand_watch);
    EXPECT_TRUE(p.npc->walk_on_patrol);
    EXPECT_FALSE(p.pause->routine_running("Wait")) << "switching the object off ended the second wait";
    // The NPC walks on and nothing pauses it again.
    si::test::run_frames(p.w, 60 * 15);
    EXPECT_TRUE(p.npc->walk_on_patrol);
    EXPECT_FALSE(p.npc->stand_watch);
}

TEST(Enemy_, OnlyCollidersTaggedEnemyCount) {
    PauseYard p;
    p.npc_obj.set_active(false);
    si::SceneObject& player = p.w.create_object("Player");
    player.set_tag("Player");
    p.pause->on_trigger_enter(player.add_component<si::BoxCollider>());
    EXPECT_FALSE(p.pause->routine_running("Wait"));
    EXPECT_TRUE(p.npc->walk_on_patrol);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The framework NPC as levels place it, from its template, walking through an Enemy_ volume.
TEST(Enemy_, TheTemplateNpcIsSeenByThePauseVolumeOnItsWay) {
    register_game_types();
    si::WorldOptions o;
    o.assets_dir = SI_ASSETS_DIR;
    si::World w(o);
    si::SceneObject& floor = w.create_object("Floor");
    floor.set_static(true);
    floor.transform().set_position(si::Vec3(0, -0.5f, 0));
    floor.add_component<si::BoxCollider>().size = si::Vec3(40, 1, 40);
    si::SceneObject& a = w.create_object("A");
    a.transform().set_position(si::Vec3(0, 0, 10));
    std::string err;
    auto t = w.assets().get<si::ObjectTemplate>("templates/npc.json", &err);
    ASSERT_TRUE(t) << err;
    si::SceneObject* npc_obj = t->instantiate(w);
    ASSERT_NE(npc_obj, nullptr);
    auto* npc = npc_obj->get_component<si::FpsNpc>();
    npc->waypoints = {si::ObjectRef(&a)};
    si::SceneObject& volume = w.create_object("Pause");
    volume.transform().set_position(si::Vec3(0, 1, 5));
    volume.add_component<si::BoxCollider>().is_trigger = true;
    auto& pause = volume.add_component<Enemy_>();
    pause.AI_Enemy.reset(npc);
    for (int i = 0; i < 60 * 6 && !npc->stand_watch; ++i) w.step(1.0 / 60);
    EXPECT_TRUE(npc->stand_watch);
    EXPECT_FALSE(npc->walk_on_patrol);
}

}  // namespace
}  // namespace game
