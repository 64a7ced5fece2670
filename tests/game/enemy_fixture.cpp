/*
 * Builds a small world around one enemy and gives tests the means to run and question it. The
 * constructor lays the floor, the patrol ends and the player, then wires the enemy while it is
 * inactive and switches it on last, so its components start with their references and first state
 * in place. After that a test moves the player or adds walls, steps the world, and reads the
 * result from the public pointers or the in-memory trace.
 */
#include "enemy_fixture.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_data.h"
#include "game/enemies/ai_vision.h"
#include "game/game_types.h"
#include "kits/ai/ai_character_controller.h"
#include "kits/fps/fps_player.h"
#include "support/spy.h"
#include "support/trace_view.h"

namespace game::test {

namespace {

// The three parameters the state machine drives, on a graph that only holds them.
const char* kGraph = R"({"parameters": [{"name": "Oye", "type": "Trigger"},
                                        {"name": "PlayerDetected", "type": "Float"},
                                        {"name": "Attack", "type": "Bool"}],
                         "states": [{"name": "Stand"}]})";

// Runs while the world's constructor argument is being made, so the types are registered before
// the world exists. The trace is only pointed to and must outlive the world.
si::WorldOptions with_trace(si::Trace* trace) {
    register_game_types();
    si::WorldOptions o;
    o.trace = trace;
    return o;
}

}  // namespace

EnemyYard::EnemyYard(Options o) : w(with_trace(&trace)) {
    si::SceneObject& floor = w.create_object("Floor");
    floor.set_static(true);
    // Half the 1 m thickness down, which puts the walking surface at y 0.
    floor.transform().set_position(si::Vec3(0, -0.5f, 0));
    floor.add_component<si::BoxCollider>().size = si::Vec3(40, 1, 40);

    end_a = &w.create_object("EndA");
    end_b = &w.create_object("EndB");
    end_b->transform().set_position(si::Vec3(0, 0, 8));

    player = &w.create_object("Player");
    player->set_tag("Player");
    player->transform().set_position(o.player_at);
    player->add_component<si::CharacterMover>();
    player->add_component<si::FpsPlayer>();

    enemy = &w.create_object("Enemy");
    enemy->set_tag("Enemy");
    enemy->set_active(false);  // wired completely before its first call
    std::string err;
    auto graph = si::parse_json(kGraph, "graph", &err);
    anim = &enemy->add_component<si::Animator>();
    anim->controller = si::AnimatorController::from_value(*graph, w.assets(), &err);
    // A fatal ASSERT cannot be used in a constructor, so a failure is recorded here and the
    // building goes on.
    EXPECT_TRUE(anim->controller) << err;
    agent = &enemy->add_component<si::NavAgent>();
    agent->stopping_distance = o.stopping_distance;
    agent->acceleration = 20;
    cc = &enemy->add_component<si::AiCharacterController>();
    ai = &enemy->add_component<AI_Transitions>();

    // The vision volume: from 1 m behind the eyes to 11 m ahead, 6 m wide.
    vision_obj = &w.create_object("Vision", enemy);
    vision_obj->transform().set_local_position(si::Vec3(0, 1.6f, 0));
    auto& volume = vision_obj->add_component<si::BoxCollider>();
    volume.is_trigger = true;
    // Relative to the eyes at 1.6 m: the volume's middle is 1 m above the enemy's feet and it
    // reaches from -0.6 to 2.6 m in height, so it takes in a standing player.
    volume.centre = si::Vec3(0, -0.6f, 5);
    volume.size = si::Vec3(6, 3.2f, 12);
    vision = &vision_obj->add_component<AI_Vision>();

    ai->states = o.initial;
    if (o.initial_end) ai->Initial_target.reset(end_a);
    if (o.final_end) ai->Final_target.reset(end_b);
    ai->AI_CC.reset(cc);
    ai->AI_V.reset(vision);
    enemy->set_active(true);
}

void EnemyYard::frames(int n) {
    si::test::run_frames(w, n);
}

// The condition is tested before each step and once more after the time is up, so one met by the
// last step still counts. With max_seconds 0 it is tested once and no step is taken.
bool EnemyYard::run_until(const std::function<bool()>& pred, double max_seconds) {
    const double until = now() + max_seconds;
    while (now() < until) {
        if (pred()) return true;
        w.step(si::test::kFrame);
    }
    return pred();
}

// Sets the position directly, without the mover, so walls in between do not stop him.
void EnemyYard::put_player(si::Vec3 at) {
    player->transform().set_position(at);
}

si::SceneObject& EnemyYard::wall(si::Vec3 centre, si::Vec3 size) {
    si::SceneObject& wall = w.create_object("Wall");
    wall.set_static(true);
    wall.transform().set_position(centre);
    wall.add_component<si::BoxCollider>().size = size;
    // Without this the enemy's paths would still lead through the new wall.
    w.system<si::NavigationWorld>().rebuild();
    return wall;
}

si::Vec3 EnemyYard::enemy_at() const {
    return enemy->transform().position();
}

si::SceneObject* EnemyYard::target() const {
    return cc->target.get();
}

std::vector<nlohmann::json> EnemyYard::events(const std::string& ev, const nlohmann::json& having) const {
    return si::test::events(trace, ev, having);
}

}  // namespace game::test
