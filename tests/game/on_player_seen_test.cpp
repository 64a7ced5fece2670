// What the level shows when an enemy sees the player: its objects are switched on at the sighting,
// again at every later one, and not while the player is unseen; a watched object that is no
// enemy is named.

#include "game/enemies/on_player_seen.h"

#include <gtest/gtest.h>

#include "enemy_fixture.h"
#include "support/spy.h"

namespace game {
namespace {

using test::EnemyYard;

struct Watched {
    EnemyYard y;
    si::SceneObject& caption = y.w.create_object("Caption");
    si::SceneObject& watch = y.w.create_object("Watch");
    OnPlayerSeen* seen = nullptr;

    Watched() {
        caption.set_active(false);
        seen = &watch.add_component<OnPlayerSeen>();
        seen->Enemies = {si::ObjectRef(y.enemy)};
        seen->ObjectsToActivate = {si::ObjectRef(&caption)};
    }
    // Runs until the enemy is in `s` and one more frame; false if it never gets there.
    bool run_to(States s) {
        bool got = y.run_until([&] { return y.ai->states == s; }, 3);
        y.frames(1);
        return got;
    }
};

TEST(OnPlayerSeen, EachSightingSwitchesItsObjectsOnAndAnUnseenPlayerNone) {
    Watched s;
    s.y.seconds(2);  // patrolling, the player far away
    ASSERT_EQ(s.y.ai->states, States::Patrol);
    EXPECT_FALSE(s.caption.active_self());

    s.y.put_player(si::Vec3(3, 0, 6));
    ASSERT_TRUE(s.run_to(States::Chase));
    EXPECT_TRUE(s.caption.active_self()) << "shown when the enemy turns to the chase";

    s.caption.set_active(false);  // the caption has done its pages
    s.y.seconds(1.5);
    EXPECT_FALSE(s.caption.active_self()) << "the chase goes on: no new sighting";

    s.y.put_player(si::Vec3(20, 0, 20));
    ASSERT_TRUE(s.run_to(States::Patrol));
    EXPECT_FALSE(s.caption.active_self());
    s.y.put_player(si::Vec3(3, 0, 6));
    ASSERT_TRUE(s.run_to(States::Chase));
    EXPECT_TRUE(s.caption.active_self()) << "seen again";
}

TEST(OnPlayerSeen, AWatchedObjectThatIsNoEnemyIsNamedAndTheOthersAreStillWatched) {
    Watched s;
    si::LogCapture log;
    si::SceneObject& rock = s.y.w.create_object("Rock");
    s.seen->Enemies = {si::ObjectRef(&rock), si::ObjectRef(s.y.enemy)};
    s.y.frames(2);
    EXPECT_TRUE(
        log.contains("OnPlayerSeen on \"Watch\": Enemies[0] \"Rock\" carries no AI_Transitions; it is "
                     "not watched"));
    s.y.put_player(si::Vec3(3, 0, 6));
    ASSERT_TRUE(s.run_to(States::Chase));
    EXPECT_TRUE(s.caption.active_self());
}

}  // namespace
}  // namespace game
