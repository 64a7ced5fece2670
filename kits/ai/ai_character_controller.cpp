#include "kits/ai/ai_character_controller.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace si {

void AiCharacterController::describe(TypeBuilder<AiCharacterController>& t) {
    t.field("target", &AiCharacterController::target)
        .about("every frame while set, the agent's destination becomes its position");
    t.field("forward_parameter", &AiCharacterController::forward_parameter)
        .about(
            "a float parameter of the object's Animator that gets the walking speed over the agent's top "
            "speed (0 to 1)");
    t.field("speed_parameter", &AiCharacterController::speed_parameter)
        .about("a float parameter that gets the walking speed itself, metres per second; none when empty");
}

void AiCharacterController::on_enabled() {
    find_parts();
}

void AiCharacterController::find_parts() {
    agent_.reset(get_component<NavAgent>());
    mover_.reset(get_component<CharacterMover>());
    animator_.reset(get_component<Animator>());
    if (NavAgent* a = agent_.get()) {
        // The controller moves and turns the character; the agent only steers.
        a->update_position = false;
        a->update_rotation = false;
    } else if (!warned_) {
        warned_ = true;
        log_warning("AiCharacterController on \"{}\": the object has no NavAgent to walk with",
                    object().path());
    }
}

void AiCharacterController::on_frame() {
    if (!agent_) find_parts();
    NavAgent* agent = agent_.get();
    if (!agent) return;
    if (SceneObject* t = target.get()) agent->set_destination(t->transform().position());

    const float dt = float(world().time().delta_time());
    Vec3 walk =
        agent->remaining_distance() > agent->stopping_distance ? agent->desired_velocity() : Vec3(0.0f);
    if (SceneObject* t = target.get(); t && walk == Vec3(0.0f)) walk = off_mesh_approach(*agent, *t);

    CharacterMover* mover = mover_.get();
    if (mover && mover->registered()) {
        const float g = -world().system<PhysicsWorld>().gravity().y;
        // On the ground a small push keeps it there; in the air it falls.
        fall_speed_ = mover->is_grounded() ? 1.0f : fall_speed_ + g * dt;
        mover->move(Vec3(walk.x * dt, -fall_speed_ * dt, walk.z * dt));
        if (mover->is_grounded()) fall_speed_ = 0.0f;
    } else if (walk != Vec3(0.0f)) {
        agent->move(walk * dt);
    }

    Vec3 flat(walk.x, 0.0f, walk.z);
    if (Animator* a = animator_.get(); a && !forward_parameter.empty() && a->has_parameter(forward_parameter))
        a->set_float(forward_parameter,
                     agent->speed > 0.0f ? clamp01(glm::length(flat) / agent->speed) : 0.0f);
    if (Animator* a = animator_.get(); a && !speed_parameter.empty() && a->has_parameter(speed_parameter))
        a->set_float(speed_parameter, glm::length(flat));
    if (glm::length(flat) > 0.01f)
        transform().set_rotation(
            rotate_towards(transform().rotation(), look_rotation(flat), agent->angular_speed * dt));
}

Vec3 AiCharacterController::off_mesh_approach(const NavAgent& agent, const SceneObject& target) const {
    // The nav mesh keeps an agent's radius off every wall, so a character standing with his back
    // to one is off the mesh and the path ends short of him, by up to that radius. Stopping there
    // would leave him out of reach; the character walks the last stretch straight at him instead,
    // until he is within the stopping distance. A target farther off the path's end than that is
    // somewhere the mesh does not go (beyond a wall, up on a roof), and is not walked at. A target
    // that is no character (a patrol end) is where the level wants the walk to end: its path's end
    // is kept.
    if (!target.get_component<CharacterMover>()) return Vec3(0.0f);
    if (agent.path_status() != NavPathStatus::Complete || agent.speed <= 0.0f) return Vec3(0.0f);
    const Vec3 at = transform().position(), goal = target.transform().position();
    const Vec2 to_target(goal.x - at.x, goal.z - at.z);
    const Vec3 end = agent.destination();
    const float end_to_target = glm::length(Vec2(goal.x - end.x, goal.z - end.z));
    const float distance = glm::length(to_target);
    if (end_to_target > kOffMeshReach || distance <= agent.stopping_distance || distance <= 0.0f)
        return Vec3(0.0f);
    const Vec2 v = to_target / distance * agent.speed;
    return Vec3(v.x, 0.0f, v.y);
}

void register_ai_types() {
    TypeRegistry::global().add<AiCharacterController>();
}

}  // namespace si
