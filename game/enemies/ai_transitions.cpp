#include "game/enemies/ai_transitions.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/navigation/nav_agent.h"
#include "engine/scene/world.h"
#include "game/enemies/ai_vision.h"
#include "kits/ai/ai_character_controller.h"

namespace game {

void AI_Transitions::describe(si::TypeBuilder<AI_Transitions>& t) {
    t.field("states", &AI_Transitions::states).about("current state; the editor value is the initial state");
    t.field("Initial_target", &AI_Transitions::Initial_target).about("one end of the patrol path");
    t.field("Final_target", &AI_Transitions::Final_target)
        .about("the other end; the end walked to first and after every chase");
    t.required("AI_CC", &AI_Transitions::AI_CC)
        .about("the controller that walks the enemy; its target is always set to `Current_Target`");
    t.required("AI_V", &AI_Transitions::AI_V)
        .about(
            "the enemy's vision component: `Enemy_Detected` and the seen player `_Player` are read from it");
    t.operation("Enemy_LookAt", &AI_Transitions::Enemy_LookAt)
        .about("turns the enemy to face the player horizontally");
    t.routine("Set_Target", &AI_Transitions::Set_Target)
        .about("waits 5 s at a patrol end, then walks to the other end");
    t.routine("Wait_For_Oye", &AI_Transitions::Wait_For_Oye)
        .about("stops and shouts (Oye), waits 1 s, then chases the player");
    t.routine("Initial_Wait", &AI_Transitions::Initial_Wait).about("waits 1 s, then starts the patrol");
}

void AI_Transitions::on_first_frame() {
    Player_Anim.reset(get_component<si::Animator>());
    Agent.reset(get_component<si::NavAgent>());
    if (!Player_Anim || !Agent || !AI_CC || !AI_V) {
        // The enemy's own object is missing a part it cannot do without: it stands, and says why.
        si::log_error("AI_Transitions on \"{}\": the enemy needs {} on its object; it stays where it is",
                      object().path(),
                      !Player_Anim ? "an Animator"
                      : !Agent     ? "a NavAgent"
                      : !AI_CC     ? "AI_CC"
                                   : "AI_V");
        set_enabled(false);
        return;
    }
    if (si::Trace* t = world().trace())
        t->event("ai_state", {{"path", object().path()}, {"state", si::enum_name(states)}});
    start_routine("Initial_Wait");
    Update_Target();
}

void AI_Transitions::on_physics_step() {
    // 1. Arrival.
    if (AI_CC->target && Walking && Agent->remaining_distance() <= Agent->stopping_distance) {
        start_routine("Set_Target");
        Walking = false;
    }
    // 2. Detection: face the player now; the chase target comes with the end of the shout.
    if (AI_V->Enemy_Detected && states != States::Chase) {
        Enemy_LookAt();
        set_state(States::Chase);
        start_routine("Wait_For_Oye");
    }
    // 3. Attack, strictly inside the stopping distance: at equality the enemy has arrived but
    // does not strike.
    if (states == States::Chase)
        Player_Anim->set_bool("Attack", Agent->remaining_distance() < Agent->stopping_distance);
    // 4. Loss of sight (also what leaves Idle).
    if (!AI_V->Enemy_Detected && states != States::Patrol) {
        Player_Anim->set_float("PlayerDetected", 0);
        set_state(States::Patrol);
        Update_Target();
    }
}

void AI_Transitions::Update_Target() {
    switch (states) {
        case States::Idle:
            Current_Target.reset();
            break;
        case States::Patrol:
            Current_Target = Final_target;
            Agent->speed = kPatrolSpeed;
            break;
        case States::Chase:
            // With no player in sight (he left in the frame the shout ended) the previous target
            // stays; the next physics step returns the enemy to its patrol anyway.
            if (AI_V->_Player) Current_Target = AI_V->_Player;
            Agent->speed = kChaseSpeed;
            break;
    }
    AI_CC->set_target(Current_Target.get());
}

void AI_Transitions::Enemy_LookAt() {
    si::SceneObject* player = AI_V ? AI_V->_Player.get() : nullptr;
    if (!player) return;
    const si::Vec3 p = player->transform().position();
    transform().look_at(si::Vec3(p.x, transform().position().y, p.z), si::Vec3(0, 1, 0));
}

si::Routine AI_Transitions::Wait_For_Oye() {
    Agent->speed = 0;
    Player_Anim->set_trigger("Oye");
    co_await si::wait_seconds(kShoutWait);
    Agent->speed = kChaseSpeed;
    Player_Anim->set_float("PlayerDetected", 1);
    Update_Target();
}

si::Routine AI_Transitions::Initial_Wait() {
    co_await si::wait_seconds(kInitialWait);
    Walking = true;
}

si::Routine AI_Transitions::Set_Target() {
    co_await si::wait_seconds(kTurnWait);
    // Two empty references count as the same; a target that is neither end (the player) stays.
    if (Current_Target == Initial_target)
        Current_Target = Final_target;
    else if (Current_Target == Final_target)
        Current_Target = Initial_target;
    AI_CC->set_target(Current_Target.get());
    start_routine("Initial_Wait");
}

void AI_Transitions::set_state(States s) {
    states = s;
    if (si::Trace* t = world().trace())
        t->event("ai_state", {{"path", object().path()}, {"state", si::enum_name(states)}});
}

}  // namespace game
