#pragma once
// World shapes for the exact shape tests, placed in one call each: used by the shape tests and
// by the benchmark that sets those tests beside Bullet's.

#include "engine/physics/shape_tests.h"

namespace si::test {

inline WorldShape sphere(Vec3 c, float r) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.centre = c;
    s.radius = r;
    return s;
}
// Turned by Euler angles in degrees, as a transform's rotation is written.
inline WorldShape box(Vec3 c, Vec3 half, Vec3 euler_deg = Vec3(0)) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.centre = c;
    s.half_extents = half;
    s.rotation = euler(euler_deg);
    return s;
}
// Radius r, straight part from centre - axis_half to centre + axis_half.
inline WorldShape capsule(Vec3 c, Vec3 axis_half, float r) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.centre = c;
    s.axis_half = axis_half;
    s.radius = r;
    return s;
}

}  // namespace si::test
