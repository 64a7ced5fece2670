// The patrolling NPC on real navigation and physics: its patrol, standing watch, and striking the
// player only within its range, in view and with a clear line.

#include "kits/fps/fps_npc.h"

#include <gtest/gtest.h>

#include "engine/navigation/nav_agent.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "kits/fps/fps_player.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// Drives a guard NPC through real frames in a small yard and checks what it does from its
// position, waypoint index, strike count and the log. Each test builds its own yard, sets fields
// on the NPC, then steps the world; nothing is called on the NPC to make it walk or strike. It
// starts at the origin looking along +Z, so a player at positive z is ahead of it and one at
// negative z behind. Patrol tests park the player far off at (-20, 0, -20), and strike tests keep
// the NPC standing.
struct Yard {
    World world;
    SceneObject& ground = world.create_object("Ground");
    SceneObject& npc_obj = world.create_object("Guard");
    SceneObject& player_obj = world.create_object("Player");
    SceneObject& a = world.create_object("A");
    SceneObject& b = world.create_object("B");
    FpsPlayer& player = player_obj.add_component<FpsPlayer>();
    FpsNpc* npc = nullptr;
    NavAgent* agent = nullptr;

    // patrol: whether the NPC walks A -> B; the player stands at `player_at`.
    Yard(bool patrol, Vec3 player_at) {
        ground.set_static(true);
        // The box is 1 high and centred at y = -0.5, so its top lies at y = 0, the height of the
        // waypoints.
        ground.transform().set_position(Vec3(0, -0.5f, 0));
        ground.add_component<BoxCollider>().size = Vec3(60, 1, 60);
        a.transform().set_position(Vec3(0, 0, 8));
        b.transform().set_position(Vec3(8, 0, 8));

        player_obj.set_tag("Player");
        player_obj.transform().set_position(player_at);
        player_obj.add_component<CharacterMover>();

        // Kept inactive while its parts are added, so that the NPC first becomes active with its
        // waypoints, patrol flag and strike values already set.
        npc_obj.set_active(false);
        npc_obj.add_component<CapsuleCollider>().centre = Vec3(0, 1, 0);
        agent = &npc_obj.add_component<NavAgent>();
        npc = &npc_obj.add_component<FpsNpc>();
        npc->waypoints = {ObjectRef(&a), ObjectRef(&b)};
        npc->walk_on_patrol = patrol;
        npc->strike_interval = 1;
        npc->damage_per_strike = 10;
        npc_obj.set_active(true);
    }
    Vec3 npc_at() const { return npc_obj.transform().position(); }
};

TEST(FpsNpcPatrol, WalksItsWaypointsInOrderRoundAndRound) {
    Yard y(true, Vec3(-20, 0, -20));
    SceneObject* points[] = {&y.a, &y.b};
    // Index 0 is waypoint A, where the patrol begins. The loop notes each change of index and ends
    // at four entries, or after 20 s if the NPC gets stuck.
    std::vector<int> order{0};
    for (int i = 0; i < 60 * 20 && order.size() < 4; ++i) {
        y.world.step(kFrame);
        int now = y.npc->current_waypoint();
        if (now == order.back()) continue;
        // It heads for the next one only once it got to the last.
        EXPECT_LT(distance(y.npc_at(), points[order.back()]->transform().position()), 0.6f);
        order.push_back(now);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_TRUE(y.npc->patrolling());
}

TEST(FpsNpcPatrol, StandingWatchStopsItAndWalkingOnLetsItGoAgain) {
    Yard y(true, Vec3(-20, 0, -20));
    run_frames(y.world, 60);
    Vec3 before = y.npc_at();
    // Without this check an NPC that never moved would pass the standing-still checks below.
    ASSERT_GT(before.z, 1) << "it set off towards A";
    LogCapture log;
    // As level data does: no more patrol, stand watch.
    y.npc->walk_on_patrol = false;
    y.npc->stand_watch = true;
    run_frames(y.world, 30);  // it slows to a halt
    Vec3 halted = y.npc_at();
    run_frames(y.world, 120);
    EXPECT_NEAR(distance(y.npc_at(), halted), 0, 1e-3) << "stands still";
    EXPECT_FALSE(y.npc->patrolling());
    EXPECT_TRUE(log.contains("Guard stands watch"));

    // Stand watch alone also holds it, even with walk-on-patrol set again.
    y.npc->walk_on_patrol = true;
    run_frames(y.world, 60);
    EXPECT_NEAR(distance(y.npc_at(), halted), 0, 1e-3);

    y.npc->stand_watch = false;
    bool reached_a = false;
    // The index turns to 1 when A, index 0, has been reached, so the change marks the arrival; 5 s
    // is the limit.
    for (int i = 0; i < 60 * 5 && !reached_a; ++i) {
        y.world.step(kFrame);
        reached_a = y.npc->current_waypoint() == 1;
    }
    EXPECT_TRUE(reached_a);
    EXPECT_TRUE(y.npc->patrolling());
    EXPECT_LT(distance(y.npc_at(), y.a.transform().position()), 0.6f);
}

TEST(FpsNpcStrike, OnlyWithinRangeInViewAndWithAClearLine) {
    struct Case {
        const char* what;
        Vec3 player_at;
        float range;
        float fov;
        bool wall;
        // With an interval of 1 s the strikes fall at about 0, 1 and 2 s, which makes 3.
        int strikes;  // in 2.5 s, one a second from the first
    };
    const Case cases[] = {
        {"in range ahead", {0, 0, 1.5f}, 2, 120, false, 3},
        {"range 0 never strikes", {0, 0, 1.5f}, 0, 120, false, 0},
        {"out of range", {0, 0, 3}, 2, 120, false, 0},
        {"behind it", {0, 0, -1.5f}, 2, 120, false, 0},
        {"behind it, seeing all round", {0, 0, -1.5f}, 2, 360, false, 3},
        {"a wall between", {0, 0, 3.5f}, 5, 120, true, 0},
        {"no wall", {0, 0, 3.5f}, 5, 120, false, 3},
    };
    for (const Case& c : cases) {
        Yard y(false, c.player_at);
        y.npc->attack_range = c.range;
        y.npc->field_of_view = c.fov;
        if (c.wall) {
            auto& wall = y.world.create_object("Wall");
            // The wall is 0.3 thick around z = 2, so it spans 1.85 to 2.15, between the NPC at 0
            // and the player at 3.5. The last case repeats the same numbers without it, which
            // shows that the wall alone stops the strikes.
            wall.transform().set_position(Vec3(0, 1.5f, 2));
            wall.add_component<BoxCollider>().size = Vec3(4, 3, 0.3f);
        }
        LogCapture log;
        run_frames(y.world, 150);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(y.npc->strikes(), c.strikes);
        // Three strikes of 10 leave 70; no strikes leave the full 100.
        EXPECT_FLOAT_EQ(y.player.health, 100 - 10.0f * c.strikes);
        if (c.strikes) {
            EXPECT_TRUE(log.contains("Guard strikes Player"));
            EXPECT_TRUE(log.contains("Player takes 10 damage from Guard in melee"));
        }
    }
}

TEST(FpsNpcStrike, TakingItsReachAwayStopsTheStrikesAndGivingItBackResumesThem) {
    Yard y(false, Vec3(0, 0, 1.5f));
    run_frames(y.world, 30);
    EXPECT_EQ(y.npc->strikes(), 1);
    y.npc->attack_range = 0;  // as a hiding place does
    // Three strike intervals go by without a strike.
    run_frames(y.world, 180);
    EXPECT_EQ(y.npc->strikes(), 1);
    y.npc->attack_range = 30;
    // The last strike is over 3 s old, so a new one is due at once, and half a second is too short
    // for another.
    run_frames(y.world, 30);
    EXPECT_EQ(y.npc->strikes(), 2);
}

TEST(FpsNpcStrike, ADeadPlayerIsNotStruckAgain) {
    Yard y(false, Vec3(0, 0, 1.5f));
    y.npc->damage_per_strike = 60;
    int deaths = 0;
    FpsPlayer::set_death_hook(y.world, [&](FpsPlayer&) { ++deaths; });
    // Five seconds leave time for about five strikes, but two of 60 use up the 100 health: 100,
    // 40, 0.
    run_frames(y.world, 60 * 5);
    EXPECT_EQ(y.npc->strikes(), 2);
    EXPECT_TRUE(y.player.dead());
    EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace si
