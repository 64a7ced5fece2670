/*
 * Each physics step turns the target's position and velocity into a wanted point, eases the camera
 * towards it and then aims at the target. A missing body or a zero distance only drops the
 * look-behind, with one warning for each.
 */
#include "game/player/folllow_camera.h"

#include "engine/physics/physics_body.h"
#include "engine/scene/world.h"
#include "game/level/object_lists.h"

namespace game {

void FolllowCamera::describe(si::TypeBuilder<FolllowCamera>& t) {
    t.field("target", &FolllowCamera::target)
        .about("the followed object, with a PhysicsBody; empty: the camera stays");
    t.field("distance", &FolllowCamera::distance).about("divisor of the velocity look-behind");
    t.field("height", &FolllowCamera::height).about("height above the look-behind point, world units");
    t.field("heightDamping", &FolllowCamera::heightDamping).about("interpolation rate per second");
    t.field("rotationDamping", &FolllowCamera::rotationDamping).about("not used by any operation");
}

void FolllowCamera::on_physics_step() {
    if (!target) return;
    const float dt = float(world().time().fixed_delta_time());
    si::Vec3 velocity{0.0f};
    if (auto* body = target->get_component<si::PhysicsBody>()) {
        velocity = body->velocity();
    } else if (!warned_body_) {
        warned_body_ = true;
        si::log_warning("{}: target \"{}\" has no PhysicsBody; the camera follows it as if at rest",
                        describe_owner(*this), target->path());
    }
    si::Vec3 p = target->transform().position();
    // A distance of 0 would divide the velocity by zero and send the camera to infinity.
    if (distance != 0) {
        // At distance 10, a velocity of 5 along z puts the point 0.5 behind the target; a larger
        // distance shortens the trail.
        p -= velocity / distance;
    } else if (!warned_distance_) {
        warned_distance_ = true;
        si::log_warning("{}: distance is 0; the camera follows without looking behind",
                        describe_owner(*this));
    }
    const si::Vec3 wanted(p.x, p.y + height, p.z);
    // A rate of 2 and a step of 0.02 s give a fraction of 0.04; the clamp stops a large product
    // from overshooting.
    transform().set_position(si::vec_slerp(transform().position(), wanted, si::clamp01(dt * heightDamping)));
    // Aims after the move, so that the direction is taken from the new position.
    transform().look_at(target->transform().position());
}

}  // namespace game
