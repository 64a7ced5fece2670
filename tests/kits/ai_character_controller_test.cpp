// The AI character controller: follows its target through the navigation agent, holds still
// within the stopping distance, and with no target finishes the last walk and stays.

#include "kits/ai/ai_character_controller.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"
#include "engine/scene/world_loading.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

float flat(Vec3 a, Vec3 b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

struct Scene {
    World w;
    SceneObject* enemy = nullptr;
    SceneObject* goal = nullptr;
    NavAgent* agent = nullptr;
    AiCharacterController* ai = nullptr;

    explicit Scene(bool with_mover, bool with_animator = false) {
        SceneObject& floor = w.create_object("Floor");
        floor.set_static(true);
        floor.transform().set_position(Vec3(0, -0.5f, 0));
        floor.add_component<BoxCollider>().size = Vec3(30, 1, 30);
        goal = &w.create_object("Goal");
        goal->transform().set_position(Vec3(8, 0, 0));
        enemy = &w.create_object("Enemy");
        enemy->transform().set_position(Vec3(-8, 0.02f, 0));
        if (with_mover) enemy->add_component<CharacterMover>();
        if (with_animator) {
            auto graph = parse_json(R"({"parameters": [{"name": "Forward", "type": "Float"}],
                                        "states": [{"name": "Move"}]})",
                                    "graph", nullptr);
            std::string err;
            enemy->add_component<Animator>().controller =
                AnimatorController::from_value(*graph, w.assets(), &err);
            EXPECT_TRUE(err.empty()) << err;
        }
        agent = &enemy->add_component<NavAgent>();
        agent->speed = 4;
        agent->stopping_distance = 1.0f;
        ai = &enemy->add_component<AiCharacterController>();
        WorldLoading::notify_scene_loaded(w);
    }
    Vec3 pos() const { return enemy->transform().position(); }
};

TEST(AiCharacterController, WalksToItsTargetAndHoldsStillWithinTheStoppingDistance) {
    for (bool with_mover : {false, true}) {
        Scene s(with_mover);
        s.ai->set_target(s.goal);
        run_frames(s.w, 300);  // 16 m at 4 m/s and then some
        float d = flat(s.pos(), s.goal->transform().position());
        EXPECT_LE(d, s.agent->stopping_distance + 0.05f) << with_mover;
        EXPECT_GT(d, 0.5f) << with_mover;  // it stops short, it does not walk into the target
        Vec3 held = s.pos();
        run_frames(s.w, 60);
        EXPECT_NEAR(flat(s.pos(), held), 0.0f, 1e-3f) << with_mover;
        // It faces where it walked.
        EXPECT_NEAR(s.enemy->transform().forward().x, 1.0f, 0.05f) << with_mover;
    }
}

TEST(AiCharacterController, FollowsAMovingTargetFrameByFrame) {
    Scene s(false);
    s.ai->set_target(s.goal);
    run_frames(s.w, 120);
    s.goal->transform().set_position(Vec3(-8, 0, 8));  // it turns round for the new place
    run_frames(s.w, 300);
    EXPECT_LE(flat(s.pos(), Vec3(-8, 0, 8)), s.agent->stopping_distance + 0.05f);
    EXPECT_NEAR(flat(s.agent->destination(), Vec3(-8, 0, 8)), 0.0f, 0.05f);
}

TEST(AiCharacterController, WithoutATargetItFinishesTheLastWalkAndStaysThere) {
    Scene s(false);
    s.ai->set_target(s.goal);
    run_frames(s.w, 30);
    s.ai->set_target(nullptr);
    s.goal->transform().set_position(Vec3(0, 0, 10));  // no longer followed
    run_frames(s.w, 300);
    EXPECT_LE(flat(s.pos(), Vec3(8, 0, 0)), s.agent->stopping_distance + 0.05f);
    Vec3 held = s.pos();
    run_frames(s.w, 60);
    EXPECT_EQ(s.pos(), held);
}

TEST(AiCharacterController, NoTargetAtAllMeansNoWalkAndAnAgentAtSpeedZeroHoldsStill) {
    Scene s(false);
    run_frames(s.w, 30);
    EXPECT_EQ(s.pos(), Vec3(-8, 0.02f, 0));
    EXPECT_FALSE(s.agent->has_path());
    s.agent->speed = 0;  // a shout: the target is set but the character stands
    s.ai->set_target(s.goal);
    run_frames(s.w, 30);
    EXPECT_NEAR(flat(s.pos(), Vec3(-8, 0, 0)), 0.0f, 1e-3f);
    EXPECT_TRUE(s.agent->has_path());
    s.agent->speed = 4;
    run_frames(s.w, 300);
    EXPECT_LE(flat(s.pos(), s.goal->transform().position()), s.agent->stopping_distance + 0.05f);
}

// The mesh stops an agent's radius short of the floor's edge (and of every wall). A character
// just past that line is walked at straight, as close as one on the mesh would be; one well
// beyond the path's end is not, and neither is a plain marker: the walk keeps to its path's end.
TEST(AiCharacterController, ACharacterJustOffTheMeshIsWalkedAtStraightAndOneFarOffOrAMarkerIsNot) {
    struct Case {
        float goal_x;  // the floor ends at x = 15
        bool character;
        bool reached;
    };
    for (const Case& c : {Case{14.9f, true, true}, Case{17.5f, true, false}, Case{14.9f, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.goal_x << (c.character ? " character" : " marker"));
        Scene s(true);
        s.goal->transform().set_position(Vec3(c.goal_x, 0, 0));
        if (c.character) s.goal->add_component<CharacterMover>();
        s.ai->set_target(s.goal);
        run_frames(s.w, 420);  // 23 m at 4 m/s and then some
        const float d = flat(s.pos(), s.goal->transform().position());
        if (c.reached) {
            EXPECT_LE(d, s.agent->stopping_distance + 0.05f);
            EXPECT_GT(d, 0.5f) << "it stops short, it does not walk into the target";
        } else {
            EXPECT_GT(d, s.agent->stopping_distance + 0.3f) << "it left its path's end";
            EXPECT_LE(flat(s.pos(), s.agent->destination()), s.agent->stopping_distance + 0.05f);
        }
    }
}

TEST(AiCharacterController, DrivesTheAnimatorsForwardParameterWithTheWalkingSpeed) {
    Scene s(true, true);
    Animator& anim = *s.enemy->get_component<Animator>();
    EXPECT_EQ(anim.get_float("Forward"), 0.0f);
    s.ai->set_target(s.goal);
    run_frames(s.w, 90);  // under way at full speed
    EXPECT_NEAR(anim.get_float("Forward"), 1.0f, 0.02f);
    run_frames(s.w, 300);  // arrived
    EXPECT_EQ(anim.get_float("Forward"), 0.0f);
}

}  // namespace
}  // namespace si

namespace si {
namespace {

TEST(AiCharacterController, WritesTheWalkingSpeedItselfIntoTheSpeedParameterWhenNamed) {
    Scene s(true, false);
    auto graph = parse_json(
        R"({"parameters": [{"name": "Speed", "type": "Float"}, {"name": "Forward", "type": "Float"}],
                                "states": [{"name": "Move"}]})",
        "graph", nullptr);
    std::string err;
    s.enemy->set_active(false);
    s.enemy->add_component<Animator>().controller =
        AnimatorController::from_value(*graph, s.w.assets(), &err);
    s.ai->speed_parameter = "Speed";
    s.ai->forward_parameter = "";
    s.enemy->set_active(true);
    Animator& anim = *s.enemy->get_component<Animator>();
    s.agent->speed = 2.5f;
    s.ai->set_target(s.goal);
    run_frames(s.w, 90);
    EXPECT_NEAR(anim.get_float("Speed"), 2.5f, 0.05f) << "metres per second, not a share";
    EXPECT_EQ(anim.get_float("Forward"), 0.0f) << "an empty name writes nothing";
    run_frames(s.w, 400);
    EXPECT_EQ(anim.get_float("Speed"), 0.0f);
}

}  // namespace
}  // namespace si
