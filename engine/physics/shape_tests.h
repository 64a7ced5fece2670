#pragma once
// Internal to engine/physics: the one place of the exact shape tests for boxes, spheres and
// capsules (overlap, ray entry, point inside), used by trigger volumes, ray casts, sphere
// overlaps and Collider::contains_point alike. Trigger volumes only need a yes or no, and a ray
// only its entry point; Bullet's iterative solvers answer both more slowly and, near a surface,
// a collision margin away from the exact answer.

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

// A shape of the given kind and scaled size, placed with its centre and rotation in the world.
WorldShape placed_shape(ShapeKind kind, Axis axis, const ScaledShape& dims, Vec3 centre, Quat rotation);

// Whether two shapes overlap (touching does not count). Meshes are not handled: false.
bool shapes_overlap(const WorldShape& a, const WorldShape& b);

// Whether a point lies inside the shape or on its surface. Meshes have no inside: false.
bool point_inside(const WorldShape& s, Vec3 p);

struct ShapeRayHit {
    float t = 0;  // distance along the (unit) direction
    Vec3 normal{0.0f};
};
// Where a ray from origin along a unit direction enters the shape within max_t; false when it
// does not, or when it starts inside.
bool ray_shape(const WorldShape& s, Vec3 origin, Vec3 dir, float max_t, ShapeRayHit* hit);

}  // namespace si
