/*
 * Computes mesh bounds and builds the six primitive shapes. Each make_ function feeds a Builder,
 * mostly through grid, which samples a function of u and v and joins the samples into quads; done
 * then computes the bounds and hands the mesh over as const. primitive_mesh builds the whole set
 * on its first call and afterwards gives out shared pointers to it.
 */
#include "engine/render/mesh.h"

#include <array>
#include <mutex>

namespace si {

Bounds Bounds::transformed(const Mat4& m) const {
    Bounds out;
    if (empty()) return out;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose min or max for each axis: i = 5 is max x, min y, max z.
        // All eight corners are needed because a rotation can make any of them the outermost, and
        // the resulting box may be looser than one fitted to the turned shape.
        Vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        out.add(transform_point(m, corner));
    }
    return out;
}

void Mesh::recalculate_bounds() {
    bounds_ = Bounds();
    for (const Vertex& v : vertices) bounds_.add(v.position);
}

namespace {

// Collects one mesh. Vertices must be added before the triangles that index them, and done moves
// the mesh out, so it comes last.
class Builder {
public:
    explicit Builder(std::string name) { mesh_.name = std::move(name); }

    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh_.vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(mesh_.vertices.size() - 1);
    }
    // Adds the triangle wound so that it faces along its vertices' normals; a triangle with no
    // area (at a pole) is dropped.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vertex& va = mesh_.vertices[a];
        const Vertex& vb = mesh_.vertices[b];
        const Vertex& vc = mesh_.vertices[c];
        auto same = [](Vec3 p, Vec3 q) { return glm::length(p - q) < 1e-5f; };
        if (same(va.position, vb.position) || same(vb.position, vc.position) ||
            same(va.position, vc.position))
            return;
        // With the operands in this order, corners (0,0), (1,0), (1,1) in the xy plane give a
        // vector along -z. If that points against the summed normals, two indices are swapped, so
        // callers may pass corners in either direction.
        Vec3 facing = cross(vc.position - va.position, vb.position - va.position);
        if (dot(facing, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A grid of (rows + 1) x (cols + 1) vertices from f(u, v) -> {position, normal}, u and v in [0, 1].
    template <typename F>
    void grid(int rows, int cols, F f) {
        // Counting from the vertices already there lets several grids share one mesh, as the
        // capsule's three do.
        uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c) {
                float u = float(c) / float(cols), v = float(r) / float(rows);
                auto [p, n] = f(u, v);
                vertex(p, n, Vec2(u, v));
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // A row holds cols + 1 vertices, as the last column repeats the first one's place
                // on round shapes with u = 1 instead of 0. With 24 columns, row 1, column 2 is
                // vertex 27, and its quad is 27, 28, 53, 52.
                uint32_t i = first + uint32_t(r * (cols + 1) + c);
                quad(i, i + 1, i + uint32_t(cols + 1) + 1, i + uint32_t(cols + 1));
            }
    }
    std::shared_ptr<const Mesh> done() {
        mesh_.recalculate_bounds();
        return std::make_shared<const Mesh>(std::move(mesh_));
    }

private:
    Mesh mesh_;
};

constexpr int kSegments = 24;  // around the Y axis
constexpr int kRings = 16;     // pole to pole

std::pair<Vec3, Vec3> on_sphere(float u, float v, float radius, float y_offset) {
    float phi = u * 2 * pi;  // around Y
    float theta = v * pi;    // from the bottom pole up
    // u = 0 points to +z and u = 0.25 to +x; v = 0 is the bottom pole, 0.5 the equator and 1 the
    // top.
    Vec3 n(std::sin(theta) * std::sin(phi), -std::cos(theta), std::sin(theta) * std::cos(phi));
    return {n * radius + Vec3(0, y_offset, 0), n};
}

std::shared_ptr<const Mesh> make_cube() {
    Builder b("Cube");
    // Each face: its normal, and two axes spanning it.
    const std::array<std::array<Vec3, 3>, 6> faces = {{
        {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 1, 0)},
        {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
        {Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0)},
        {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
        {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},
    }};
    // Each face gets four vertices of its own, 24 in all, because a shared corner could hold only
    // one normal and the edges would shade as if rounded.
    for (auto& [n, s, t] : faces) {
        Vec3 c = n * 0.5f;
        uint32_t i0 = b.vertex(c - s * 0.5f - t * 0.5f, n, Vec2(0, 0));
        uint32_t i1 = b.vertex(c + s * 0.5f - t * 0.5f, n, Vec2(1, 0));
        uint32_t i2 = b.vertex(c + s * 0.5f + t * 0.5f, n, Vec2(1, 1));
        uint32_t i3 = b.vertex(c - s * 0.5f + t * 0.5f, n, Vec2(0, 1));
        b.quad(i0, i1, i2, i3);
    }
    return b.done();
}

std::shared_ptr<const Mesh> make_sphere() {
    Builder b("Sphere");
    b.grid(kRings, kSegments, [](float u, float v) { return on_sphere(u, v, 0.5f, 0.0f); });
    return b.done();
}

// The hemispheres are centred at y -0.5 and 0.5 with radius 0.5, so the capsule reaches from -1 to
// 1. Each part restarts its v at 0, so a texture runs its full height three times.
std::shared_ptr<const Mesh> make_capsule() {
    Builder b("Capsule");
    // Two hemispheres half a unit apart and the straight band between their equators.
    b.grid(kRings / 2, kSegments, [](float u, float v) { return on_sphere(u, v * 0.5f, 0.5f, -0.5f); });
    b.grid(1, kSegments, [](float u, float v) {
        auto [p, n] = on_sphere(u, 0.5f, 0.5f, 0.0f);
        return std::pair{p + Vec3(0, v - 0.5f, 0), n};
    });
    b.grid(kRings / 2, kSegments, [](float u, float v) { return on_sphere(u, 0.5f + v * 0.5f, 0.5f, 0.5f); });
    return b.done();
}

std::shared_ptr<const Mesh> make_cylinder() {
    Builder b("Cylinder");
    b.grid(1, kSegments, [](float u, float v) {
        auto [p, n] = on_sphere(u, 0.5f, 0.5f, 0.0f);
        return std::pair{p + Vec3(0, v * 2 - 1, 0), n};
    });
    // The caps have their own rim vertices because their normals point along y, not outwards as on
    // the side. The same loop serves both, since triangle sorts out the winding.
    for (float side : {-1.0f, 1.0f}) {
        Vec3 n(0, side, 0);
        uint32_t centre = b.vertex(Vec3(0, side, 0), n, Vec2(0.5f, 0.5f));
        for (int s = 0; s <= kSegments; ++s) {
            float phi = float(s) / kSegments * 2 * pi;
            Vec3 p(0.5f * std::sin(phi), side, 0.5f * std::cos(phi));
            uint32_t i = b.vertex(p, n, Vec2(0.5f + p.x, 0.5f + p.z));
            // The first rim vertex has no predecessor; the last one repeats its position and
            // closes the circle.
            if (s > 0) b.triangle(centre, i - 1, i);
        }
    }
    return b.done();
}

std::shared_ptr<const Mesh> make_plane() {
    Builder b("Plane");
    // 121 vertices in a flat square from -5 to 5 on x and z.
    b.grid(10, 10, [](float u, float v) {
        return std::pair{Vec3(u * 10 - 5, 0, v * 10 - 5), Vec3(0, 1, 0)};
    });
    return b.done();
}

std::shared_ptr<const Mesh> make_quad() {
    Builder b("Quad");
    b.grid(1, 1, [](float u, float v) { return std::pair{Vec3(u - 0.5f, v - 0.5f, 0), Vec3(0, 0, -1)}; });
    return b.done();
}

}  // namespace

std::shared_ptr<const Mesh> primitive_mesh(PrimitiveType type) {
    // Immutable shapes, so one set serves every world of the process.
    static std::once_flag once;
    static std::array<std::shared_ptr<const Mesh>, 6> meshes;
    // Threads that call at the same time wait here until the set is complete.
    std::call_once(once, [] {
        // The type's number is the index into this array, so the order here must follow
        // PrimitiveType.
        meshes = {make_cube(), make_sphere(), make_capsule(), make_cylinder(), make_plane(), make_quad()};
    });
    auto i = static_cast<size_t>(type);
    // A number outside the array gives the cube.
    return i < meshes.size() ? meshes[i] : meshes[0];
}

}  // namespace si
