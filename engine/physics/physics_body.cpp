/*
 * Gives callers one view of a rigid body whether or not it is in the physics world: velocities go
 * to the Bullet body when there is one, and to the component's own fields otherwise. Pushes take
 * two paths. Force and Acceleration add up in the pending fields until the next physics step,
 * while Impulse and VelocityChange alter the velocity at once. Enabling hands the component to the
 * registry, and disabling or destroying it takes it out.
 */
#include "engine/physics/physics_body.h"

#include "engine/core/log.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/physics_registry.h"
#include "engine/scene/world.h"

namespace si {

void PhysicsBody::describe(TypeBuilder<PhysicsBody>& t) {
    t.field("mass", &PhysicsBody::mass).about("kilograms, above 0 (else a warning and 1)");
    t.field("drag", &PhysicsBody::drag).about("each step the velocity is divided by 1 + drag x 0.02");
    t.field("angular_drag", &PhysicsBody::angular_drag)
        .about("each step the spin is divided by 1 + angular_drag x 0.02");
    t.field("use_gravity", &PhysicsBody::use_gravity).about("whether the world's gravity pulls it");
    t.field("is_kinematic", &PhysicsBody::is_kinematic)
        .about("follows its object's transform and pushes dynamic bodies; forces do nothing");
    t.field("automatic_centre_of_mass", &PhysicsBody::automatic_centre_of_mass)
        .about("the centre of mass is the volume-weighted centre of its colliders");
    t.field("centre_of_mass", &PhysicsBody::centre_of_mass)
        .about("in the object's local space, used when not automatic");
}

PhysicsBody::~PhysicsBody() {
    // physics_ starts null, so a body that never reached a world has nothing to undo.
    if (physics_) PhysicsRegistry::forget_body(*physics_, *this);
}

Vec3 PhysicsBody::velocity() const {
    if (btRigidBody* rb = PhysicsRegistry::bullet_body(*this)) return from_bt(rb->getLinearVelocity());
    return velocity_;
}

void PhysicsBody::set_velocity(Vec3 v) {
    if (btRigidBody* rb = PhysicsRegistry::bullet_body(*this)) {
        rb->setLinearVelocity(to_bt(v));
        // Bullet does not wake a body when its velocity is set, and a sleeping one would not move.
        rb->activate(true);
    } else {
        velocity_ = v;
    }
}

// Both stores hold radians per second; degrees exist only at this interface, so 180 here is pi
// inside.
Vec3 PhysicsBody::angular_velocity() const {
    if (btRigidBody* rb = PhysicsRegistry::bullet_body(*this))
        return from_bt(rb->getAngularVelocity()) * rad2deg;
    return angular_velocity_ * rad2deg;
}

void PhysicsBody::set_angular_velocity(Vec3 degrees_per_second) {
    Vec3 w = degrees_per_second * deg2rad;
    if (btRigidBody* rb = PhysicsRegistry::bullet_body(*this)) {
        rb->setAngularVelocity(to_bt(w));
        rb->activate(true);
    } else {
        angular_velocity_ = w;
    }
}

void PhysicsBody::add_force(Vec3 force, ForceMode mode) {
    if (is_kinematic) return;  // nothing pushes a kinematic body
    switch (mode) {
        case ForceMode::Force:
            pending_force_ += force;
            break;
        case ForceMode::Acceleration:
            pending_accel_ += force;
            break;
        case ForceMode::Impulse:
            // An impulse of 10 on a mass of 2 adds 5 to the velocity. A mass of 0 or less counts
            // as 1, which also avoids dividing by zero.
            set_velocity(velocity() + force / (mass > 0.0f ? mass : 1.0f));
            break;
        case ForceMode::VelocityChange:
            set_velocity(velocity() + force);
            break;
    }
}

void PhysicsBody::add_relative_force(Vec3 local_force, ForceMode mode) {
    // The direction is turned into world axes now, so a pending force keeps it even if the object
    // turns before the step.
    add_force(transform().transform_direction(local_force), mode);
}

void PhysicsBody::add_torque(Vec3 torque, ForceMode mode) {
    if (is_kinematic) return;
    switch (mode) {
        case ForceMode::Force:
            pending_torque_ += torque;
            break;
        case ForceMode::Acceleration:
            // Angular acceleration comes in as degrees per second squared, whereas the torque of
            // Force mode is in N·m and needs no conversion.
            pending_angular_accel_ += torque * deg2rad;
            break;
        case ForceMode::Impulse:
            // In the world Bullet applies the body's real inertia. Outside it, a sphere of
            // diameter 1 has 2/5 x mass x 0.5², or 0.1 x mass: an impulse of 1 on a mass of 2 adds
            // 5 radians per second.
            if (btRigidBody* rb = PhysicsRegistry::bullet_body(*this)) {
                rb->applyTorqueImpulse(to_bt(torque));
                rb->activate(true);
            } else {
                // Outside the world there is no inertia yet; a unit sphere's stands in.
                angular_velocity_ += torque / (0.1f * (mass > 0.0f ? mass : 1.0f));
            }
            break;
        case ForceMode::VelocityChange:
            set_angular_velocity(angular_velocity() + torque);
            break;
    }
}

void PhysicsBody::add_relative_torque(Vec3 local_torque, ForceMode mode) {
    add_torque(transform().transform_direction(local_torque), mode);
}

void PhysicsBody::add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode) {
    // An arm of (1, 0, 0) and a force of (0, 10, 0) give a torque of (0, 0, 10); a push through
    // the centre of mass gives none.
    Vec3 arm = world_point - world_centre_of_mass();
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Impulse:
            add_force(force, mode);
            // Torque from the arm, in N·m (or N·m·s): the physical forms of the same push.
            if (mode == ForceMode::Force)
                pending_torque_ += is_kinematic ? Vec3(0.0f) : glm::cross(arm, force);
            else
                add_torque(glm::cross(arm, force), ForceMode::Impulse);
            break;
        case ForceMode::Acceleration:
            add_force_at_position(force * mass, world_point, ForceMode::Force);
            break;
        case ForceMode::VelocityChange:
            // Scaling by mass turns the change into an impulse that add_force divides again: a
            // change of 3 at mass 2 becomes 6, then 3. The call recurses once, into the Impulse
            // case.
            add_force_at_position(force * mass, world_point, ForceMode::Impulse);
            break;
    }
}

Vec3 PhysicsBody::world_centre_of_mass() const {
    if (btRigidBody* rb = PhysicsRegistry::bullet_body(*this)) return from_bt(rb->getCenterOfMassPosition());
    // The weighted centre of the colliders is not known outside the world, so an automatic centre
    // falls back to the object's origin.
    return transform().transform_point(automatic_centre_of_mass ? Vec3(0.0f) : centre_of_mass);
}

void PhysicsBody::set_world_centre_of_mass(Vec3 world_point) {
    set_centre_of_mass(transform().inverse_transform_point(world_point));
}

void PhysicsBody::set_centre_of_mass(Vec3 local_point) {
    centre_of_mass = local_point;
    // Without this the stored point would be ignored in favour of the colliders' centre;
    // reset_centre_of_mass goes back to that.
    automatic_centre_of_mass = false;
}

// False for a body outside the world, and for one that Bullet has only marked as ready to sleep.
bool PhysicsBody::is_sleeping() const {
    btRigidBody* rb = PhysicsRegistry::bullet_body(*this);
    // Kinematic bodies sleep through steps in which they stay put; that is not what this asks.
    return rb && !rb->isKinematicObject() && rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsBody::wake_up() {
    // Also restarts Bullet's count of resting time; outside the world it does nothing.
    if (btRigidBody* rb = PhysicsRegistry::bullet_body(*this)) rb->activate(true);
}

void PhysicsBody::on_enabled() {
    PhysicsRegistry::add_body(world().system<PhysicsWorld>(), *this);
}

void PhysicsBody::on_disabled() {
    if (physics_) PhysicsRegistry::remove_body(*physics_, *this);
}

}  // namespace si
