#pragma once
// Small value types of the physics module: force modes, query options, hit and contact records.
// Units: metres, kilograms, seconds; angles and angular rates in degrees (per second).

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace si {

class Collider;
class PhysicsBody;
class SceneObject;

// How add_force / add_torque interpret their argument.
//   Force:          newtons (N·m for torque), applied over the next physics step; mass matters.
//   Acceleration:   m/s² (deg/s² for torque), applied over the next physics step; mass ignored.
//   Impulse:        N·s (N·m·s for torque), applied at once; mass matters.
//   VelocityChange: m/s (deg/s for torque), applied at once; mass ignored.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Whether a query meets trigger volumes: as the world's setting says, always, or never.
enum class QueryTriggers { UseGlobal, Collide, Ignore };

// Rays without a length stop here; a level is far smaller, and float precision stays at a
// fraction of a millimetre.
inline constexpr float kMaxRayDistance = 5000.0f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Where a ray or a line first met a collider. The collider is a weak handle, so a hit kept in a
// field reads as empty once the collider is gone.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};   // surface normal at the point, facing the ray
    float distance = 0;  // from the ray's origin
    Ref<Collider> collider;
    int triangle_index = -1;  // for mesh colliders, else -1

    SceneObject* object() const;  // the collider's own scene object (not its body's)
    PhysicsBody* body() const;    // the body the collider moves with, if any
};

struct ContactPoint {
    Vec3 point{0.0f};      // world position, midway between the two surfaces
    Vec3 normal{0.0f};     // points from the other collider towards this one
    float separation = 0;  // negative while the two overlap
};

// One touching pair as seen by one side: reported to the components of this_collider's object
// (and of its body's object) with `other` the collider on the far side.
struct Contact {
    Collider* this_collider = nullptr;
    Collider* other = nullptr;
    std::vector<ContactPoint> points;  // at least one
    Vec3 normal{0.0f};                 // mean of the point normals, unit length
    // Velocity of this side minus the other side's, both as they were just before the step,
    // so a landing reports its impact speed rather than the resting speed after it.
    Vec3 relative_velocity{0.0f};

    SceneObject& other_object() const;
};

// What a character mover's move touched (bits).
enum CollisionFlags : uint32_t {
    kCollisionNone = 0,
    kCollisionSides = 1u << 0,
    kCollisionAbove = 1u << 1,
    kCollisionBelow = 1u << 2,
};

}  // namespace si
