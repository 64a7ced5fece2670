#pragma once
// A physics body: makes its object (and the colliders on it and its children) one rigid body.
// Dynamic bodies are moved by the simulation, which writes their object's world position and
// rotation after every physics step; moving the object by hand teleports the body. Kinematic
// bodies follow their object's transform and push dynamic ones, but nothing pushes them.
//
// The fields are read at every physics step, so code may change them at any time
// (`body.angular_drag = 2;`). Velocities go through the functions below.

#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/fields.h"

namespace si {

class PhysicsWorld;

class PhysicsBody : public Component {
public:
    static constexpr const char* kTypeName = "PhysicsBody";
    float mass = 1.0f;           // kg, above 0
    float drag = 0.0f;           // per second: velocity shrinks by 1 / (1 + drag * step) each step
    float angular_drag = 0.05f;  // the same for the spin
    bool use_gravity = true;
    bool is_kinematic = false;
    // The centre of mass in the object's local space. While automatic, it is the volume-weighted
    // centre of the body's colliders.
    bool automatic_centre_of_mass = true;
    Vec3 centre_of_mass{0.0f};

    static void describe(TypeBuilder<PhysicsBody>& t);
    ~PhysicsBody() override;

    // World units per second.
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    // Degrees per second about each world axis.
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 degrees_per_second);

    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_relative_force(Vec3 local_force, ForceMode mode = ForceMode::Force);  // in the object's axes
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(Vec3 local_torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: pushes and, off the centre of mass, turns.
    void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::Force);

    // The centre of mass in world space, and setting it from there (this makes it fixed, not automatic).
    Vec3 world_centre_of_mass() const;
    void set_world_centre_of_mass(Vec3 world_point);
    void set_centre_of_mass(Vec3 local_point);  // fixed, in the object's local space
    void reset_centre_of_mass() { automatic_centre_of_mass = true; }

    // A resting body goes to sleep; a force, a velocity or a contact wakes it.
    bool is_sleeping() const;
    void wake_up();

    void on_enabled() override;
    void on_disabled() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsRegistry;
    friend struct PhysicsImpl;
    PhysicsWorld* physics_ = nullptr;
    void* record_ = nullptr;
    // Held while the body is outside the world (disabled, or before its first enable).
    Vec3 velocity_{0.0f};
    Vec3 angular_velocity_{0.0f};  // radians per second, as the simulation keeps it
    // Waiting for the next physics step.
    Vec3 pending_force_{0.0f};          // N
    Vec3 pending_torque_{0.0f};         // N·m
    Vec3 pending_accel_{0.0f};          // m/s²
    Vec3 pending_angular_accel_{0.0f};  // rad/s²
};

}  // namespace si
