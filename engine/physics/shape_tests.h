#pragma once
// Internal to engine/physics: exact overlap and ray tests for boxes, spheres and capsules.
// Trigger volumes only need a yes or no, and a ray only its entry point; Bullet's iterative
// solvers answer both far more slowly (deep overlaps go through its penetration solver each step).

#include "engine/math/math.h"
#include "engine/physics/collider.h"

namespace si {

// A primitive shape placed in the world (after scale).
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 centre{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 half_extents{0.5f};  // box
    float radius = 0.5f;      // sphere, capsule
    Vec3 axis_half{0.0f};     // capsule: from the centre to one end of the straight part, in world space
};

// Whether two shapes overlap (touching does not count). Meshes are not handled: false.
bool shapes_overlap(const WorldShape& a, const WorldShape& b);

struct ShapeRayHit {
    float t = 0;  // distance along the (unit) direction
    Vec3 normal{0.0f};
};
// Where a ray from origin along a unit direction enters the shape within max_t; false when it
// does not, or when it starts inside.
bool ray_shape(const WorldShape& s, Vec3 origin, Vec3 dir, float max_t, ShapeRayHit* hit);

}  // namespace si
