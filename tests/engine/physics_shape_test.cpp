// The exact shape tests behind trigger volumes, rays and sphere overlaps: each pair of shapes a
// hair apart and a hair into each other, and rays whose entry points are known by construction.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/shape_tests.h"
#include "support/world_shapes.h"

namespace si {
namespace {

using test::box;
using test::capsule;
using test::sphere;

// Checks pairwise overlap and ray entry against answers worked out by hand. Each overlap case is a
// function of the gap, so the same placement is built once slightly overlapping and once slightly
// apart, and both argument orders must agree. Each ray case pairs a shape and ray with the
// expected distance and surface normal, compared only when a hit is expected.
struct OverlapCase {
    const char* what;
    // The pair with their surfaces `gap` apart (a negative gap overlaps).
    std::function<std::pair<WorldShape, WorldShape>(float gap)> make;
};

TEST(PhysicsShapes, EveryPairOverlapsJustInsideAndNotJustOutside) {
    // With half extents of 1, a box turned 45 degrees reaches sqrt(2) along x, where its edge
    // points.
    const float r2 = std::sqrt(2.0f);
    const OverlapCase cases[] = {
        {"sphere-sphere",
         [](float g) {
             return std::pair{sphere(Vec3(0), 1), sphere(Vec3(2 + g, 0, 0), 1)};
         }},
        {"sphere-box face",
         [](float g) {
             return std::pair{box(Vec3(0), Vec3(1)), sphere(Vec3(1.5f + g, 0.3f, -0.2f), 0.5f)};
         }},
        {"sphere-box corner",
         [](float g) {
             // The centre sits 0.5 + g from the corner (1, 1, 1) along the diagonal, so the corner
             // itself is the nearest point.
             return std::pair{box(Vec3(0), Vec3(1)),
                              sphere(Vec3(1) + normalized(Vec3(1)) * (0.5f + g), 0.5f)};
         }},
        {"capsule-sphere past the cap",
         [](float g) {
             return std::pair{capsule(Vec3(0), Vec3(0, 1, 0), 0.5f), sphere(Vec3(0, 2 + g, 0), 0.5f)};
         }},
        {"capsule-capsule crossing",
         [](float g) {
             return std::pair{capsule(Vec3(0), Vec3(0, 1, 0), 0.5f),
                              capsule(Vec3(0, 0, 1 + g), Vec3(1, 0, 0), 0.5f)};
         }},
        {"capsule-capsule side by side",
         [](float g) {
             // Parallel axes have no single closest pair of points; the half-unit shift along y
             // still leaves them side by side, 1 + g apart.
             return std::pair{capsule(Vec3(0), Vec3(0, 1, 0), 0.5f),
                              capsule(Vec3(1 + g, 0.5f, 0), Vec3(0, 1, 0), 0.5f)};
         }},
        {"capsule-box edge of a turned box",
         [r2](float g) {
             return std::pair{box(Vec3(0), Vec3(1), Vec3(0, 0, 45)),
                              capsule(Vec3(r2 + 0.5f + g, 0, 0), Vec3(0, 0, 3), 0.5f)};
         }},
        {"capsule-box end on",
         [](float g) {
             // The capsule reaches 1 + 0.5 below its centre, so its tip is at y = 0.5 + g, above
             // the box top at 0.5.
             return std::pair{box(Vec3(0), Vec3(1, 0.5f, 1)),
                              capsule(Vec3(0.2f, 2 + g, 0), Vec3(0, 1, 0), 0.5f)};
         }},
        {"box-box corner on face",
         [r2](float g) {
             return std::pair{box(Vec3(0), Vec3(1)), box(Vec3(1 + r2 + g, 0, 0), Vec3(1), Vec3(0, 0, 45))};
         }},
        // Only an edge-by-edge axis separates these two: a vertical edge meets a horizontal one.
        {"box-box edge on edge",
         [r2](float g) {
             return std::pair{box(Vec3(0), Vec3(1), Vec3(0, 45, 0)),
                              box(Vec3(2 * r2 + g, 0, 0), Vec3(1), Vec3(0, 0, 45))};
         }},
    };
    for (const OverlapCase& c : cases) {
        for (float g : {-0.01f, 0.01f}) {
            auto [a, b] = c.make(g);
            EXPECT_EQ(shapes_overlap(a, b), g < 0) << c.what << " gap " << g;
            EXPECT_EQ(shapes_overlap(b, a), g < 0) << c.what << " gap " << g << " (swapped)";
        }
    }
}

struct RayCase {
    const char* what;
    WorldShape shape;
    Vec3 origin, dir;
    bool hits;
    // Distance along `dir`, which is unit length in each case; ignored, like `normal`, when `hits`
    // is false.
    float t;
    Vec3 normal;
};

TEST(PhysicsShapes, RaysEnterWhereTheGeometrySays) {
    const Vec3 turned_x = rotate(euler(Vec3(0, 30, 0)), Vec3(1, 0, 0));
    // Entry distances follow from right triangles: at 0.6 off centre a unit sphere is entered 0.8
    // before its middle, so t = 5 - 0.8. The ray at y = -1.3 passes 0.3 below the segment's end,
    // giving sqrt(0.25 - 0.09) = 0.4 and t = 4.6.
    const RayCase cases[] = {
        {"turned box, along its own axis", box(Vec3(0), Vec3(1, 2, 3), Vec3(0, 30, 0)), turned_x * 10.0f,
         -turned_x, true, 9.0f, turned_x},
        {"sphere, off centre", sphere(Vec3(0, 0, 5), 1), Vec3(0.6f, 0, 0), Vec3(0, 0, 1), true, 5 - 0.8f,
         Vec3(0.6f, 0, -0.8f)},
        {"sphere, just missed", sphere(Vec3(0, 0, 5), 1), Vec3(1.01f, 0, 0), Vec3(0, 0, 1), false, 0,
         Vec3(0)},
        {"capsule side", capsule(Vec3(0, 0, 5), Vec3(0, 1, 0), 0.5f), Vec3(0, 0.7f, 0), Vec3(0, 0, 1), true,
         4.5f, Vec3(0, 0, -1)},
        {"capsule cap, along the axis", capsule(Vec3(0), Vec3(0, 1, 0), 0.5f), Vec3(0, 10, 0), Vec3(0, -1, 0),
         true, 8.5f, Vec3(0, 1, 0)},
        {"capsule cap, from the side below the straight part", capsule(Vec3(0), Vec3(0, 1, 0), 0.5f),
         Vec3(-5, -1.3f, 0), Vec3(1, 0, 0), true, 5 - 0.4f, Vec3(-0.8f, -0.6f, 0)},
        {"from inside: nothing", box(Vec3(0), Vec3(1)), Vec3(0.5f, 0, 0), Vec3(1, 0, 0), false, 0, Vec3(0)},
        {"too short", sphere(Vec3(0, 0, 5), 1), Vec3(0), Vec3(0, 0, 1), false, 0, Vec3(0)},
    };
    for (const RayCase& c : cases) {
        ShapeRayHit hit;
        // The sphere is entered at t = 4, so a limit of 3.9 must turn that hit into a miss.
        float max_t = std::string(c.what) == "too short" ? 3.9f : 100.0f;
        // A wrong answer ends the test here, before `hit` is read.
        ASSERT_EQ(ray_shape(c.shape, c.origin, c.dir, max_t, &hit), c.hits) << c.what;
        if (!c.hits) continue;
        EXPECT_NEAR(hit.t, c.t, 1e-4f) << c.what;
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f) << c.what;
    }
}

}  // namespace
}  // namespace si
