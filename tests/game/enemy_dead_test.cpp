// The kill bookkeeping: one count a call, rules that fire only on their exact count.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "game/enemies/enemies_types.h"
#include "game/enemies/on_enemy_dead.h"
#include "game/level/game_manager.h"
#include "kits/fps/fps_health_pickup.h"
#include "kits/fps/fps_player.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game {
namespace {

using E = EnabelAfter;
using D = DisableAfter;

// Plain handles into one test's world. shows and hides start in opposite states, so a rule that
// fires flips its object and one that does not leaves it alone. Once a frame has destroyed the
// enemy, object and dead must not be used.
struct Enemy {
    si::SceneObject* object;
    OnEnemyDead* dead;
    si::SceneObject* shows;  // in ObjectsToActivate, starts inactive
    si::SceneObject* hides;  // in ObjectsToDeActivate, starts active
};

Enemy make_enemy(si::World& w, const std::string& name, E on_rule, D off_rule, int no_of_enemies = 0) {
    Enemy e;
    e.object = &w.create_object(name);
    e.dead = &e.object->add_component<OnEnemyDead>();
    e.shows = &w.create_object(name + "Shows");
    e.shows->set_active(false);
    e.hides = &w.create_object(name + "Hides");
    e.dead->NoOfEnemies = no_of_enemies;
    e.dead->ObjectsToActivate = {si::ObjectRef(e.shows)};
    e.dead->ObjectsToDeActivate = {si::ObjectRef(e.hides)};
    // Rules pair with objects by index: enableAfter[0] decides for ObjectsToActivate[0],
    // disableAfter[0] for ObjectsToDeActivate[0].
    e.dead->enableAfter = {on_rule};
    e.dead->disableAfter = {off_rule};
    return e;
}

// The calls bring the shared count to 1, 2 and 3, and only c's call finds it equal to
// EnemiesToKill. The test sets the total but not EnemiesKilled, so it relies on that starting at
// 0.
TEST(EnemyDeadBookkeeping, AllKilledFiresOnlyOnTheComponentThatGetsTheLastCount) {
    si::World w;
    GameManager::shared().EnemiesToKill = 3;
    Enemy a = make_enemy(w, "A", E::AllEnemyKilled, D::AllEnemyKilled);
    Enemy b = make_enemy(w, "B", E::AllEnemyKilled, D::AllEnemyKilled);
    Enemy c = make_enemy(w, "C", E::AllEnemyKilled, D::AllEnemyKilled);
    a.dead->EnemyDead();
    b.dead->EnemyDead();
    EXPECT_FALSE(b.shows->active_self());
    c.dead->EnemyDead();
    EXPECT_EQ(GameManager::shared().EnemiesKilled, 3);
    EXPECT_TRUE(c.shows->active_self());
    EXPECT_FALSE(c.hides->active_self());
    for (const Enemy* e : {&a, &b}) {
        EXPECT_FALSE(e->shows->active_self()) << e->object->name();
        EXPECT_TRUE(e->hides->active_self()) << e->object->name();
    }
    // A fourth call (counter 4) is past the total: nothing fires again.
    c.shows->set_active(false);
    c.dead->EnemyDead();
    EXPECT_FALSE(c.shows->active_self());
}

// Each row presets the count, makes one call and compares both objects. With killed_before 1 the
// call makes 2, which equals NoOfEnemies, so both rules fire. In the mixed row it makes 3:
// AllEnemyKilled fires while NoOfEnemyKilled stays silent. ThisEnemyKilled fires even at 6, which
// equals neither limit.
TEST(EnemyDeadBookkeeping, RulesAreEqualitiesOnTheNewCount) {
    struct Case {
        int killed_before;
        E on_rule;
        D off_rule;
        // Active states expected after the call: hides true means the deactivation rule did not
        // fire.
        bool shows, hides;
    };
    // NoOfEnemies 2, EnemiesToKill 3.
    const Case cases[] = {
        {0, E::NoOfEnemyKilled, D::NoOfEnemyKilled, false, true},
        {1, E::NoOfEnemyKilled, D::NoOfEnemyKilled, true, false},
        {2, E::NoOfEnemyKilled, D::NoOfEnemyKilled, false, true},
        {4, E::NoOfEnemyKilled, D::NoOfEnemyKilled, false, true},
        {2, E::AllEnemyKilled, D::NoOfEnemyKilled, true, true},
        {5, E::ThisEnemyKilled, D::ThisEnemyKilled, true, false},
        {1, E(7), D(-1), false, true},  // numbers outside the enums do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.killed_before << " " << int(c.on_rule));
        si::World w;
        GameManager::shared().EnemiesToKill = 3;
        GameManager::shared().EnemiesKilled = c.killed_before;
        Enemy e = make_enemy(w, "E", c.on_rule, c.off_rule, 2);
        e.dead->EnemyDead();
        EXPECT_EQ(GameManager::shared().EnemiesKilled, c.killed_before + 1);
        EXPECT_EQ(e.shows->active_self(), c.shows);
        EXPECT_EQ(e.hides->active_self(), c.hides);
    }
}

// With both triggers set, only Level_Complete is raised and the cause stays as it was. The loop
// itself resets just the cause, so row two relies on Level_Complete being false again after row
// one.
TEST(EnemyDeadBookkeeping, WinBeatsLooseAndLooseWritesItsCause) {
    struct Case {
        bool win, loose;
        bool complete, failed;
        const char* cause;
    };
    const Case cases[] = {
        {true, true, true, false, "unchanged"},
        {false, true, false, true, "Wrong target"},
        {false, false, false, false, "unchanged"},
    };
    for (const Case& c : cases) {
        si::World w;
        GameManager::shared().LevelFailed_Cause = "unchanged";
        auto& d = w.create_object("Chief").add_component<OnEnemyDead>();
        d.WinTrigger = c.win;
        d.LooseTrigger = c.loose;
        d.LooseCondition = "Wrong target";
        d.EnemyDead();
        EXPECT_EQ(GameManager::shared().Level_Complete, c.complete);
        EXPECT_EQ(GameManager::shared().Level_Failed, c.failed);
        EXPECT_EQ(GameManager::shared().LevelFailed_Cause, c.cause);
    }
}

TEST(EnemyDeadBookkeeping, ToDestroySwitchesFirstThenRemovesItsObjectAtTheEndOfTheFrame) {
    si::World w;
    Enemy e = make_enemy(w, "Crate", E::ThisEnemyKilled, D::ThisEnemyKilled);
    e.dead->ToDestroy = true;
    // The reference turns false when its object is gone; e.object is a bare pointer and could not
    // be asked after the step.
    si::ObjectRef crate(e.object);
    e.dead->EnemyDead();
    EXPECT_TRUE(e.shows->active_self());
    EXPECT_FALSE(e.hides->active_self());
    EXPECT_TRUE(crate);
    // Removal waits for the end of the frame, so the reference still holds right after the call
    // and one step is needed to see it go.
    w.step(si::test::kFrame);
    EXPECT_FALSE(crate);
    EXPECT_TRUE(e.shows->active_self());
}

TEST(EnemyDeadBookkeeping, ShortRuleListsAndEmptyEntriesAreNamedAndLeftAlone) {
    si::World w;
    Enemy e = make_enemy(w, "Guard", E::ThisEnemyKilled, D::ThisEnemyKilled);
    auto& extra = w.create_object("Extra");
    extra.set_active(false);
    e.dead->ObjectsToActivate.push_back(si::ObjectRef(&extra));  // no rule for it
    // The empty entry goes in front and moves the real object to index 1. It then needs the second
    // disableAfter rule added below; its switching off shows that an empty entry does not stop the
    // ones after it.
    e.dead->ObjectsToDeActivate.insert(e.dead->ObjectsToDeActivate.begin(), si::ObjectRef());
    e.dead->disableAfter.push_back(D::ThisEnemyKilled);
    si::LogCapture log;
    e.dead->EnemyDead();
    EXPECT_TRUE(e.shows->active_self());
    EXPECT_FALSE(extra.active_self());
    EXPECT_FALSE(e.hides->active_self());
    EXPECT_TRUE(
        log.contains("OnEnemyDead on \"Guard\": ObjectsToActivate[1] has no rule in enableAfter (1 entry)"));
    EXPECT_TRUE(log.contains("OnEnemyDead on \"Guard\": ObjectsToDeActivate[0] is not set"));
}

TEST(EnemyDeadBookkeeping, SceneDataNamesTheRulesAndTheMessageReachesIt) {
    // The scene names its components by type, so OnEnemyDead has to be registered before the file
    // is loaded.
    register_enemies_types();
    si::test::TempFolder folder;
    auto file = folder.write("scenes/l.json", R"({"name": "L", "objects": [
        {"name": "Gate", "active": false},
        {"name": "Torch"},
        {"name": "Enemy", "components": [{"type": "OnEnemyDead", "NoOfEnemies": 1,
           "ObjectsToActivate": ["Gate"], "ObjectsToDeActivate": ["Torch"],
           "enableAfter": ["NoOfEnemyKilled"], "disableAfter": ["ThisEnemyKilled"],
           "WinTrigger": false, "LooseTrigger": true, "LooseCondition": "Seen", "ToDestroy": false}]}]})");
    si::WorldOptions wo;
    wo.assets_dir = folder.path.string();
    si::World w(wo);
    std::vector<std::string> errors;
    ASSERT_TRUE(w.scenes().load_file_now(file, 1, &errors)) << (errors.empty() ? "" : errors.front());
    w.find("Enemy")->send_message("EnemyDead");
    // The call takes the count from 0 to 1, which equals NoOfEnemies, so Gate comes on. Torch is
    // off by now, hence a lookup that also finds inactive objects.
    EXPECT_TRUE(w.find_including_inactive("Gate")->active_self());
    EXPECT_FALSE(w.find_including_inactive("Torch")->active_self());
    EXPECT_EQ(GameManager::shared().LevelFailed_Cause, "Seen");
    EXPECT_TRUE(GameManager::shared().Level_Failed);
}

// No line here calls EnemyDead: the count can rise only through the pickup being used. At 50
// health the kit is used up and its object goes; at 100 it stays and nothing is counted.
TEST(EnemyDeadBookkeeping, AHealthPickUpCountsWhenUsedAndNotAtFullHealth) {
    for (bool hurt : {true, false}) {
        SCOPED_TRACE(hurt);
        si::World w;
        auto& player_obj = w.create_object("Player");
        auto& mover = player_obj.add_component<si::CharacterMover>();
        auto& player = player_obj.add_component<si::FpsPlayer>();
        player.health = hurt ? 50 : 100;
        auto& kit = w.create_object("Medkit");
        kit.transform().set_position(si::Vec3(0, 1, 5));
        kit.add_component<si::BoxCollider>().is_trigger = true;
        kit.add_component<si::FpsHealthPickup>();
        kit.add_component<OnEnemyDead>();
        si::ObjectRef kit_ref(&kit);
        for (int i = 0; i < 20; ++i) {
            // Moves of 0.5 take him from z 0 to the kit at 5 in about ten frames; he stands there
            // for the rest, so a repeated count would show.
            if (player_obj.transform().position().z < 5) mover.move(si::Vec3(0, 0, 0.5f));
            w.step(si::test::kFrame);
        }
        EXPECT_EQ(GameManager::shared().EnemiesKilled, hurt ? 1 : 0);
        EXPECT_EQ(bool(kit_ref), !hurt);
    }
}

}  // namespace
}  // namespace game
