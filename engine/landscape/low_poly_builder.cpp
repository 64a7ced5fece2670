/*
 * Builds faceted meshes piece by piece. Each shape breaks down into calls to triangle(), which
 * appends three vertices of its own with one face normal, so faces share no vertices and edges
 * stay hard. Shapes pass slightly different shades of one colour to set their faces apart. done()
 * comes last and moves the mesh out of the builder.
 */
#include "engine/landscape/low_poly_builder.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace si {

// Factors above 1 lighten until a channel reaches 1, which shifts the hue of bright colours; alpha
// is left alone.
Color shade(Color c, float f) {
    return {std::min(c.r * f, 1.0f), std::min(c.g * f, 1.0f), std::min(c.b * f, 1.0f), c.a};
}

LowPolyBuilder::LowPolyBuilder(std::string name) {
    mesh_.name = std::move(name);
}

void LowPolyBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Color color) {
    Vec3 n = cross(b - a, c - a);
    float len = glm::length(n);
    // The length is twice the triangle's area. Dropping slivers avoids a division by zero and lets
    // callers pass collapsed quads, such as the sides of a prism with r1 = 0.
    if (len < 1e-9f) return;
    n /= len;
    uint32_t first = uint32_t(mesh_.vertices.size());
    // The mesh convention winds the other way: (a, c, b).
    for (Vec3 p : {a, c, b}) {
        mesh_.vertices.push_back({p, n, Vec2(0.0f)});
        mesh_.colors.push_back(color);
    }
    mesh_.indices.insert(mesh_.indices.end(), {first, first + 1, first + 2});
}

// The second call swaps two corners, which flips the normal; its darker shade tells the back from
// the front.
void LowPolyBuilder::two_sided_triangle(Vec3 a, Vec3 b, Vec3 c, Color color) {
    triangle(a, b, c, color);
    triangle(a, c, b, shade(color, 0.85f));
}

// Corners go round the outline in order and the split runs from a to c, so the four should lie in
// one plane to look like one face.
void LowPolyBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color) {
    triangle(a, b, c, color);
    triangle(a, c, d, color);
}

void LowPolyBuilder::box(Vec3 centre, Vec3 h, Color color, float yaw) {
    const float s = std::sin(yaw * deg2rad), co = std::cos(yaw * deg2rad);
    // Takes corner signs of -1 or 1, scales them by the half sizes, then turns them. A yaw of 90
    // carries +x to -z.
    auto at = [&](float x, float y, float z) {
        Vec3 p(x * h.x, y * h.y, z * h.z);
        return centre + Vec3(p.x * co + p.z * s, p.y, -p.x * s + p.z * co);
    };
    Vec3 c000 = at(-1, -1, -1), c100 = at(1, -1, -1), c010 = at(-1, 1, -1), c110 = at(1, 1, -1);
    Vec3 c001 = at(-1, -1, 1), c101 = at(1, -1, 1), c011 = at(-1, 1, 1), c111 = at(1, 1, 1);
    quad(c000, c010, c110, c100, color);                // -z
    quad(c001, c101, c111, c011, color);                // +z
    quad(c000, c001, c011, c010, shade(color, 0.95f));  // -x
    quad(c100, c110, c111, c101, shade(color, 0.95f));  // +x
    quad(c010, c011, c111, c110, shade(color, 1.05f));  // top
    quad(c000, c100, c101, c001, shade(color, 0.8f));   // bottom
}

namespace {
// Two axes at right angles to `axis`.
std::pair<Vec3, Vec3> across(Vec3 axis) {
    // The helper direction must not run along the axis, or the cross product would vanish and
    // normalising it would give NaN. The test on y expects a unit axis.
    Vec3 up = std::abs(axis.y) < 0.95f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    Vec3 u = glm::normalize(cross(up, axis));
    Vec3 v = cross(axis, u);
    return {u, v};
}
}  // namespace

void LowPolyBuilder::prism(Vec3 from, Vec3 to, float r0, float r1, int sides, Color color) {
    sides = std::max(sides, 3);
    Vec3 axis = to - from;
    // Coinciding ends have no direction, so nothing is added.
    if (glm::length(axis) < 1e-6f) return;
    axis = glm::normalize(axis);
    auto [u, v] = across(axis);
    auto ring = [&, &u = u, &v = v](Vec3 c, float r, int k) {  // clang 14 captures no structured binding
        float a = 2.0f * pi * float(k) / float(sides);
        return c + (u * std::cos(a) + v * std::sin(a)) * r;
    };
    for (int k = 0; k < sides; ++k) {
        // At k + 1 = sides the angle is a full turn, which closes the ring on its first corner.
        Vec3 a = ring(from, r0, k), b = ring(from, r0, k + 1), c = ring(to, r1, k + 1), d = ring(to, r1, k);
        quad(a, b, c, d, shade(color, 0.9f + 0.2f * float(k % 2)));
        // Each side also adds one wedge of each end cap, fanned from the axis; a prism tapering to
        // a point needs no top cap.
        if (r1 > 1e-4f) triangle(to, d, c, shade(color, 1.05f));
        triangle(from, b, a, shade(color, 0.8f));
    }
}

// tip must lie away from base, because the axis between them is normalised. The second triangle of
// each step closes the base.
void LowPolyBuilder::cone(Vec3 base, float radius, Vec3 tip, int sides, Color color) {
    sides = std::max(sides, 3);
    Vec3 axis = glm::normalize(tip - base);
    auto [u, v] = across(axis);
    for (int k = 0; k < sides; ++k) {
        float a0 = 2.0f * pi * float(k) / float(sides), a1 = 2.0f * pi * float(k + 1) / float(sides);
        Vec3 p0 = base + (u * std::cos(a0) + v * std::sin(a0)) * radius;
        Vec3 p1 = base + (u * std::cos(a1) + v * std::sin(a1)) * radius;
        triangle(p0, p1, tip, shade(color, 0.9f + 0.2f * float(k % 2)));
        triangle(base, p1, p0, shade(color, 0.7f));
    }
}

void LowPolyBuilder::lump(Vec3 centre, Vec3 radii, float roughness, Random& random, Color color) {
    // The octahedron's faces, each split into four, corners shared so the pushes keep it closed.
    std::vector<Vec3> corners = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const std::array<std::array<int, 3>, 8> faces = {
        {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {0, 4, 3}, {4, 1, 3}, {1, 5, 3}, {5, 0, 3}}};
    // Keyed by the ordered corner pair, so the two faces along an edge get the same middle: 6
    // corners and 12 edges make 18 points.
    std::map<std::pair<int, int>, int> middles;
    auto middle = [&](int a, int b) {
        auto key = std::minmax(a, b);
        if (auto it = middles.find(key); it != middles.end()) return it->second;
        corners.push_back(glm::normalize(corners[size_t(a)] + corners[size_t(b)]));
        return middles[key] = int(corners.size() - 1);
    };
    std::vector<std::array<int, 3>> split;
    for (auto [a, b, c] : faces) {
        int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        split.push_back({a, ab, ca});
        split.push_back({ab, b, bc});
        split.push_back({ca, bc, c});
        split.push_back({ab, bc, ca});
    }
    // Each corner is pushed once, before any face is made; pushing per face would open cracks. A
    // roughness of 0.25 scales a corner by 0.75 to 1.25.
    std::vector<Vec3> points;
    for (Vec3 p : corners)
        points.push_back(centre + p * radii * (1.0f + random.range(-roughness, roughness)));
    for (auto [a, b, c] : split)
        triangle(points[size_t(a)], points[size_t(b)], points[size_t(c)],
                 shade(color, random.range(0.88f, 1.08f)));
}

// Bounds are computed here, so they cover every piece added. The mesh is moved out, so call this
// once.
std::shared_ptr<const Mesh> LowPolyBuilder::done() {
    mesh_.recalculate_bounds();
    return std::make_shared<const Mesh>(std::move(mesh_));
}

}  // namespace si
