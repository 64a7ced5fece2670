#pragma once
// Faceted meshes made of flat-shaded, vertex-coloured pieces: what the generated props are built
// from. Points are given the usual right-handed way round (a face's normal is cross(b - a, c - a));
// the builder turns them into the mesh convention.

#include <memory>
#include <string>

#include "engine/render/mesh.h"

namespace si {

class Random;

class LowPolyBuilder {
public:
    explicit LowPolyBuilder(std::string name);

    void triangle(Vec3 a, Vec3 b, Vec3 c, Color color);
    // Both faces: leaves and blades seen from either side.
    void two_sided_triangle(Vec3 a, Vec3 b, Vec3 c, Color color);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color);
    // A box around `centre`, half sizes `half`, turned by `yaw` degrees about Y.
    void box(Vec3 centre, Vec3 half, Color color, float yaw = 0);
    // A tapering prism of `sides` sides from `from` (radius r0) to `to` (radius r1), with caps.
    void prism(Vec3 from, Vec3 to, float r0, float r1, int sides, Color color);
    // A cone from a ring of `radius` at `base` up to `tip`.
    void cone(Vec3 base, float radius, Vec3 tip, int sides, Color color);
    // A lumpy ball: an octahedron split once, each corner pushed in or out by up to `roughness`.
    void lump(Vec3 centre, Vec3 radii, float roughness, Random& random, Color color);

    std::shared_ptr<const Mesh> done();

private:
    Mesh mesh_;
};

// A colour a little lighter or darker, for variety between pieces.
Color shade(Color c, float factor);

}  // namespace si
