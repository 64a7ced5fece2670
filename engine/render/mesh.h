#pragma once
// Triangle meshes the renderer draws, and the primitive shapes every level uses.
//
// Conventions (the GL front end relies on them):
//  - positions in the object's own space, Y up, +Z forward, +X right;
//  - triangles wind counter-clockwise as seen from the side their normal points to, when the
//    view keeps +X right and +Y up (the camera's view matrix turns +Z into -Z, so this is GL's
//    default front face); put another way, the outward normal of (a, b, c) is cross(c - a, b - a);
//  - uv (0, 0) is the bottom left of a texture.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/fields.h"

namespace si {

struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
};

// An axis-aligned box. An empty box (no points added) has min > max.
struct Bounds {
    Vec3 min{1e30f};
    Vec3 max{-1e30f};

    bool empty() const { return min.x > max.x; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    void add(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void add(const Bounds& b) {
        if (!b.empty()) add(b.min), add(b.max);
    }
    // The box around this one after an affine transform.
    Bounds transformed(const Mat4& m) const;
};

class Mesh {
public:
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    // One colour a vertex, multiplied into the material's colour; empty: white everywhere.
    std::vector<Color> colors;

    int triangle_count() const { return static_cast<int>(indices.size() / 3); }
    const Bounds& bounds() const { return bounds_; }
    void recalculate_bounds();

private:
    Bounds bounds_;
};

// Unit-sized shapes centred on the origin:
//   Cube      1 x 1 x 1
//   Sphere    radius 0.5
//   Capsule   radius 0.5, 2 tall along Y (hemispheres at y = +-0.5 .. +-1)
//   Cylinder  radius 0.5, 2 tall along Y, with caps
//   Plane     10 x 10 on XZ facing +Y, 10 x 10 cells
//   Quad      1 x 1 on XY facing -Z (seen by a camera looking along +Z)
enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };
SI_ENUM_NAMES(PrimitiveType, "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad")

// The shared mesh of a primitive; built once, never changed.
std::shared_ptr<const Mesh> primitive_mesh(PrimitiveType type);

}  // namespace si
