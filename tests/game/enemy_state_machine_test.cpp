// The tribal enemy's state machine driven through its real vision volume and a real navigation
// agent on a small nav mesh: the start, seeing the player and the shout, the chase and the
// attack, losing sight during and after the shout, arriving during a chase, and the patrol's
// turns with unset ends.

#include <gtest/gtest.h>

#include "enemy_fixture.h"
#include "engine/animation/animator.h"
#include "engine/navigation/nav_agent.h"
#include "game/enemies/ai_vision.h"
#include "kits/ai/ai_character_controller.h"

namespace game {
namespace {

using test::EnemyYard;
constexpr double kFrame = 1.0 / 60;

float flat_distance(si::Vec3 a, si::Vec3 b) {
    return glm::length(si::Vec2(a.x - b.x, a.z - b.z));
}

// Runs until the state machine is in `s`; fails the test if it never gets there.
void run_to_state(EnemyYard& y, States s, double max_seconds) {
    ASSERT_TRUE(y.run_until([&] { return y.ai->states == s; }, max_seconds))
        << "never reached " << si::enum_name(s);
}

TEST(AI_Transitions, AnIdleStartPatrolsAtTheFirstPhysicsStepUnlessThePlayerIsAlreadySeen) {
    struct Case {
        const char* name;
        bool seen_at_start;
        States after_first_step;
        bool walks_to_final_end;
    };
    const Case cases[] = {
        {"nobody in sight: patrol to the final end", false, States::Patrol, true},
        {"the vision already reports the player: chase", true, States::Chase, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyYard y;
        if (c.seen_at_start) {
            y.put_player(si::Vec3(0, 0, 4));
            y.vision->_Player.reset(y.player);
            y.vision->Enemy_Detected = true;
            y.vision->Enemy_In_Range = true;
        }
        y.w.step(0.02);  // the first frame and one physics step
        EXPECT_EQ(y.ai->states, c.after_first_step);
        EXPECT_EQ(y.target() == y.end_b, c.walks_to_final_end);
        if (c.walks_to_final_end) {
            EXPECT_FLOAT_EQ(y.agent->speed, 0.5f);
        }
        if (!c.walks_to_final_end) {
            EXPECT_FLOAT_EQ(y.agent->speed, 0.0f) << "the shout holds it";
        }
    }
}

TEST(AI_Transitions, SeeingThePlayerTurnsTheEnemyAtOnceAndHoldsItOneSecondForTheShout) {
    EnemyYard y;
    y.seconds(2);  // on its way to the final end
    ASSERT_EQ(y.ai->states, States::Patrol);
    y.put_player(si::Vec3(3, 0, 6));
    run_to_state(y, States::Chase, 1);
    const double seen_at = y.now();

    // Facing the player about the vertical only; the destination is still the patrol end.
    si::Vec3 to_player = y.player->transform().position() - y.enemy_at();
    to_player.y = 0;
    EXPECT_GT(glm::dot(y.enemy->transform().forward(), glm::normalize(to_player)), 0.999f);
    EXPECT_NEAR(y.enemy->transform().forward().y, 0.0f, 1e-5f);
    EXPECT_EQ(y.target(), y.end_b);
    EXPECT_FLOAT_EQ(y.agent->speed, 0.0f);
    auto oye = y.events("anim", {{"path", "Enemy"}, {"parameter", "Oye"}, {"value", true}});
    ASSERT_EQ(oye.size(), 1u);

    // It stands through the shout.
    const si::Vec3 stood = y.enemy_at();
    y.run_until([&] { return y.anim->get_float("PlayerDetected") == 1.0f; }, 2);
    EXPECT_NEAR(y.now() - seen_at, 1.0, kFrame + 1e-9);
    EXPECT_NEAR(flat_distance(y.enemy_at(), stood), 0.0f, 1e-3f);
    // Then it runs at the player.
    EXPECT_EQ(y.target(), y.player);
    EXPECT_FLOAT_EQ(y.agent->speed, 1.0f);
    EXPECT_EQ(y.ai->Current_Target.get(), y.player);
}

TEST(AI_Transitions, TheChaseEndsInTheAttackOnlyWithinTheStoppingDistanceAndAnArrivalKeepsThePlayerAsTarget) {
    EnemyYard::Options o;
    o.stopping_distance = 1.2f;
    EnemyYard y(o);
    y.put_player(si::Vec3(1, 0, 7));
    run_to_state(y, States::Chase, 1);
    EXPECT_FALSE(y.anim->get_bool("Attack"));
    // Attack follows the distance step by step. With one physics step a frame, each step reads
    // the distance the agent worked out in the frame before.
    bool attacked = false;
    float before = y.agent->remaining_distance();
    for (int i = 0; i < 50 * 10 && !attacked; ++i) {
        y.w.step(0.02);
        attacked = y.anim->get_bool("Attack");
        EXPECT_EQ(attacked, before < y.agent->stopping_distance) << "remaining " << before;
        before = y.agent->remaining_distance();
    }
    ASSERT_TRUE(attacked);
    EXPECT_LT(flat_distance(y.enemy_at(), y.player->transform().position()), 1.3f);
    EXPECT_EQ(y.events("anim", {{"parameter", "Attack"}, {"value", true}}).size(), 1u);

    // The arrival during the chase started the turn; 5 s later the target is still the player,
    // who is neither patrol end.
    EXPECT_FALSE(y.ai->Walking);
    const double arrived = y.now();
    y.seconds(5.5);
    EXPECT_EQ(y.target(), y.player);
    EXPECT_EQ(y.ai->states, States::Chase);
    // Arrival checks come back 1 s after the turn, and the enemy, still at the player, arrives again.
    ASSERT_TRUE(y.run_until([&] { return y.ai->Walking; }, 1));
    EXPECT_NEAR(y.now() - arrived, 6.0, 0.05);
    y.seconds(0.1);
    EXPECT_FALSE(y.ai->Walking);
}

TEST(AI_Transitions, LosingSightDuringTheChaseSendsTheEnemyBackToItsFinalEndAndLeavesAttackAlone) {
    EnemyYard::Options o;
    o.stopping_distance = 1.2f;
    EnemyYard y(o);
    y.put_player(si::Vec3(1, 0, 7));
    ASSERT_TRUE(y.run_until([&] { return y.anim->get_bool("Attack"); }, 10));
    const double seen = y.events("ai_state", {{"state", "Chase"}}).at(0)["t"];

    y.put_player(si::Vec3(15, 0, 15));  // out of the vision volume
    run_to_state(y, States::Patrol, 0.2);
    EXPECT_FALSE(y.vision->Enemy_Detected);
    EXPECT_EQ(y.anim->get_float("PlayerDetected"), 0.0f);
    EXPECT_EQ(y.target(), y.end_b);
    EXPECT_FLOAT_EQ(y.agent->speed, 0.5f);
    // Back on patrol nothing writes "Attack" any more: whatever it holds stays while the enemy
    // walks away from the player.
    const size_t attack_writes = y.events("anim", {{"parameter", "Attack"}}).size();
    y.anim->set_bool("Attack", true);
    y.seconds(3);
    EXPECT_TRUE(y.anim->get_bool("Attack"));
    EXPECT_EQ(y.events("anim", {{"parameter", "Attack"}}).size(), attack_writes + 1);

    // The whole story in the trace, in order.
    std::vector<std::string> states;
    for (auto& e : y.events("ai_state")) states.push_back(e["state"]);
    EXPECT_EQ(states, (std::vector<std::string>{"Idle", "Patrol", "Chase", "Patrol"}));
    EXPECT_GT(y.now(), seen);
}

TEST(AI_Transitions, LosingSightWithinTheShoutEndsItWithPlayerDetectedAtOneAndThePatrolTarget) {
    EnemyYard y;
    y.seconds(1);
    y.put_player(si::Vec3(2, 0, 6));
    run_to_state(y, States::Chase, 1);
    const double seen_at = y.now();
    y.seconds(0.5);
    y.put_player(si::Vec3(15, 0, 15));
    run_to_state(y, States::Patrol, 0.2);
    EXPECT_FLOAT_EQ(y.agent->speed, 0.5f);

    // The shout's end still runs: "PlayerDetected" 1, then the patrol target at walking speed.
    ASSERT_TRUE(y.run_until([&] { return y.anim->get_float("PlayerDetected") == 1.0f; }, 1));
    EXPECT_NEAR(y.now() - seen_at, 1.0, kFrame + 1e-9);
    EXPECT_EQ(y.ai->states, States::Patrol);
    EXPECT_EQ(y.target(), y.end_b);
    EXPECT_FLOAT_EQ(y.agent->speed, 0.5f);
    y.seconds(3);
    EXPECT_EQ(y.anim->get_float("PlayerDetected"), 1.0f) << "until the next loss of sight after a chase";
}

TEST(AI_Transitions, APatrolEndIsHeldExactlyFiveSecondsAndNoArrivalCountsInTheSecondAfterEachTurn) {
    EnemyYard y;
    // The final end 8 m ahead: 16 s at 0.5 m/s.
    ASSERT_TRUE(y.run_until([&] { return !y.ai->Walking && y.now() > 1.5; }, 20));
    const double arrived = y.now();
    EXPECT_NEAR(flat_distance(y.enemy_at(), y.end_b->transform().position()), y.agent->stopping_distance,
                0.05f);
    ASSERT_TRUE(y.run_until([&] { return y.target() == y.end_a; }, 6));
    EXPECT_NEAR(y.now() - arrived, 5.0, kFrame + 1e-9);
    const double turned = y.now();
    ASSERT_TRUE(y.run_until([&] { return y.ai->Walking; }, 2));
    EXPECT_NEAR(y.now() - turned, 1.0, kFrame + 1e-9);
    // And back to the first end, then round again.
    ASSERT_TRUE(y.run_until([&] { return !y.ai->Walking; }, 20));
    EXPECT_NEAR(flat_distance(y.enemy_at(), y.end_a->transform().position()), y.agent->stopping_distance,
                0.05f);
    ASSERT_TRUE(y.run_until([&] { return y.target() == y.end_b; }, 6));
}

TEST(AI_Transitions, AnEnemyStandingOnItsEndAtTheStartArrivesOnlyOneSecondAfterItsFirstFrame) {
    EnemyYard y;
    y.end_b->transform().set_position(si::Vec3(0, 0, 0.2f));  // reached at once
    ASSERT_TRUE(y.run_until([&] { return y.ai->Walking; }, 2));
    EXPECT_NEAR(y.now(), 1.0 + kFrame, kFrame + 1e-9) << "Initial_Wait from the first frame";
    y.w.step(0.02);
    EXPECT_FALSE(y.ai->Walking) << "arrived at the first step with checks on";
}

TEST(AI_Transitions, UnsetPatrolEnds) {
    struct Case {
        const char* name;
        bool initial_end, final_end;
        bool arrives;
        bool target_after_turn;  // the controller has a target 5 s after the arrival
    };
    const Case cases[] = {
        {"no first end: the final end, then nowhere", false, true, true, false},
        {"no final end: no target at all, no arrival", true, false, false, false},
        {"neither", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyYard::Options o;
        o.initial_end = c.initial_end;
        o.final_end = c.final_end;
        EnemyYard y(o);
        bool arrived = y.run_until([&] { return !y.ai->Walking && y.now() > 1.5; }, 20);
        EXPECT_EQ(arrived, c.arrives);
        if (!arrived) {
            EXPECT_EQ(y.target(), nullptr);
            EXPECT_EQ(flat_distance(y.enemy_at(), si::Vec3(0)), 0.0f);
            continue;
        }
        y.seconds(5.1);
        EXPECT_EQ(y.target() != nullptr, c.target_after_turn);
        const si::Vec3 there = y.enemy_at();
        y.seconds(10);
        EXPECT_NEAR(flat_distance(y.enemy_at(), there), 0.0f, 1e-3f) << "it stays until it sees the player";
        EXPECT_EQ(y.ai->states, States::Patrol);
    }
}

TEST(AI_Transitions, AnEnemyMissingItsAnimatorSaysSoAndStands) {
    EnemyYard y;
    y.enemy->set_active(false);
    y.w.destroy(*y.anim);
    y.w.step(kFrame);
    si::LogCapture log;
    y.enemy->set_active(true);
    y.seconds(2);
    EXPECT_TRUE(log.contains("AI_Transitions on \"Enemy\": the enemy needs an Animator on its object"));
    EXPECT_EQ(y.target(), nullptr);
}

}  // namespace
}  // namespace game
