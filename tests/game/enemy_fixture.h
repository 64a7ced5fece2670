#pragma once
// A small yard for the tribal enemy: a floor with a nav mesh, two patrol ends, an enemy walked by
// the AI character controller with a vision volume ahead of it, and a player (a character mover
// tagged "Player") who is put where a test wants him. The trace is kept in memory.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "game/enemies/ai_transitions.h"

namespace si {
class NavAgent;
class Animator;
class AiCharacterController;
class CharacterMover;
}  // namespace si

namespace game {
class AI_Vision;
}

namespace game::test {

struct EnemyYard {
    struct Options {
        States initial = States::Idle;
        bool initial_end = true;  // Initial_target set
        bool final_end = true;    // Final_target set
        si::Vec3 player_at{20, 0, 20};
        float stopping_distance = 0.5f;
    };

    si::Trace trace;
    si::World w;
    si::SceneObject* enemy = nullptr;
    si::SceneObject* vision_obj = nullptr;
    si::SceneObject* player = nullptr;
    si::SceneObject* end_a = nullptr;  // Initial_target, where the enemy starts
    si::SceneObject* end_b = nullptr;  // Final_target, 8 m ahead of it
    AI_Transitions* ai = nullptr;
    AI_Vision* vision = nullptr;
    si::NavAgent* agent = nullptr;
    si::Animator* anim = nullptr;
    si::AiCharacterController* cc = nullptr;

    explicit EnemyYard(Options o);
    EnemyYard() : EnemyYard(Options{}) {}

    void frames(int n);
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // Runs frame by frame until pred holds (true) or max_seconds have passed (false).
    bool run_until(const std::function<bool()>& pred, double max_seconds);
    double now() const { return w.time().time(); }
    void put_player(si::Vec3 at);
    // A static wall (baked into the nav mesh when the yard is built).
    si::SceneObject& wall(si::Vec3 centre, si::Vec3 size);
    si::Vec3 enemy_at() const;
    si::SceneObject* target() const;  // the controller's target

    // Trace events of a kind with the given fields.
    std::vector<nlohmann::json> events(const std::string& ev,
                                       const nlohmann::json& having = nlohmann::json::object()) const;
};

}  // namespace game::test
