#pragma once
// The tribal enemy's state machine. It walks the enemy between two patrol ends, turns it to the
// player the moment its vision sees him, stands and shouts for a second, then runs at him and
// switches the attack animation on while he is within reach. Losing sight of him sends it back
// to patrolling. Evaluated once per physics step; every wait is a timed routine in scaled time.

#include <cstdint>

#include "engine/scene/fields.h"

namespace si {
class NavAgent;
class Animator;
class AiCharacterController;
}  // namespace si

namespace game {

class AI_Vision;

enum class States : int32_t { Idle = 0, Patrol = 1, Chase = 2 };
SI_ENUM_NAMES(States, "Idle", "Patrol", "Chase")

class AI_Transitions : public si::Component {
public:
    static constexpr const char* kTypeName = "AI_Transitions";

    // Agent speeds (the agent's top speed, units per second) and the routines' waits (scaled seconds).
    static constexpr float kPatrolSpeed = 0.5f;
    static constexpr float kChaseSpeed = 1.0f;
    static constexpr double kInitialWait = 1;
    static constexpr double kTurnWait = 5;
    static constexpr double kShoutWait = 1;

    // Fields, in declared order.
    States states = States::Idle;  // the editor value is the initial state
    si::ObjectRef Initial_target;  // one patrol end
    si::ObjectRef Final_target;    // the other: walked to first and after every chase
    si::ObjectRef Current_Target;  // runtime
    si::Ref<si::NavAgent> Agent;   // runtime, on the first frame
    si::Ref<si::Animator> Player_Anim;
    si::Ref<si::AiCharacterController> AI_CC;
    si::Ref<AI_Vision> AI_V;
    bool Walking = false;  // arrival checks are on

    static void describe(si::TypeBuilder<AI_Transitions>& t);

    void on_first_frame() override;
    void on_physics_step() override;

    void Enemy_LookAt();
    si::Routine Set_Target();

private:
    void Update_Target();
    si::Routine Wait_For_Oye();
    si::Routine Initial_Wait();
    void set_state(States s);
};

}  // namespace game
