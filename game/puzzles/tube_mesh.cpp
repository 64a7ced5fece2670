/*
 * Sweeps a ring of vertices along a smoothed path and gives the resulting tube to the renderer on
 * the same object. Control runs from on_created to build, which has smooth turn the points into a
 * denser path, sets one ring at each path point and joins neighbouring rings with triangles. The
 * build step uses only its arguments, so it can run without a component. The tube's ends stay
 * open.
 */
#include "game/puzzles/tube_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace game {

void TubeMesh::describe(si::TypeBuilder<TubeMesh>& t) {
    t.field("points", &TubeMesh::points).about("the tube's path, at least two points in the object's space");
    t.field("radius", &TubeMesh::radius).about("of the tube, metres");
    t.field("sides", &TubeMesh::sides).about("around the tube, at least 3");
    t.field("subdivisions", &TubeMesh::subdivisions)
        .about("curve steps between two points; 1 keeps straight segments");
}

void TubeMesh::on_created() {
    auto* renderer = get_component<si::MeshRenderer>();
    if (!renderer) {
        si::log_warning("TubeMesh on \"{}\" needs a MeshRenderer on its object", object().path());
        return;
    }
    // A null result means fewer than two points; the renderer then keeps the mesh it had.
    auto mesh = build(points, radius, sides, subdivisions);
    if (!mesh) {
        si::log_warning("TubeMesh on \"{}\" needs at least two points, got {}", object().path(),
                        points.size());
        return;
    }
    renderer->set_mesh(std::move(mesh));
}

namespace {
// Catmull-Rom through the points, `steps` samples per segment.
std::vector<si::Vec3> smooth(const std::vector<si::Vec3>& p, int steps) {
    // Gives (n - 1) * steps + 1 samples: 3 points at 6 steps make 13.
    std::vector<si::Vec3> out;
    const int n = int(p.size());
    for (int i = 0; i + 1 < n; ++i) {
        // An end segment lacks an outer neighbour, so its index is clamped: with n = 3 and i = 0
        // the four indices are 0, 0, 1, 2.
        const si::Vec3 p0 = p[size_t(std::max(i - 1, 0))], p1 = p[size_t(i)], p2 = p[size_t(i + 1)],
                       p3 = p[size_t(std::min(i + 2, n - 1))];
        for (int s = 0; s < steps; ++s) {
            const float t = float(s) / float(steps), t2 = t * t, t3 = t2 * t;
            out.push_back(0.5f *
                          ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                           (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3));
        }
    }
    // The loop stops short of t = 1, so the last point is added here.
    out.push_back(p.back());
    return out;
}
}  // namespace

std::shared_ptr<si::Mesh> TubeMesh::build(const std::vector<si::Vec3>& points, float radius, int sides,
                                          int subdivisions) {
    if (points.size() < 2) return nullptr;
    sides = std::max(sides, 3);
    // With 0 steps only the last point would come back, and path[1] below would not exist.
    const std::vector<si::Vec3> path = smooth(points, std::max(subdivisions, 1));
    auto mesh = std::make_shared<si::Mesh>();
    mesh->name = "Tube";
    // A frame carried along the path (parallel transport), so the rings do not twist.
    si::Vec3 tangent = glm::normalize(path[1] - path[0]);
    // The helper axis must not be nearly parallel to the tangent, or the cross product shrinks
    // towards zero; steep starts therefore use x instead of y.
    si::Vec3 normal = std::abs(tangent.y) < 0.9f ? glm::normalize(glm::cross(tangent, si::Vec3(0, 1, 0)))
                                                 : glm::normalize(glm::cross(tangent, si::Vec3(1, 0, 0)));
    const int rings = int(path.size());
    for (int i = 0; i < rings; ++i) {
        const si::Vec3 next = path[size_t(std::min(i + 1, rings - 1))];
        const si::Vec3 prev = path[size_t(std::max(i - 1, 0))];
        const si::Vec3 d = next - prev;
        // Coinciding neighbours give no direction, so the previous ring's frame is kept.
        if (glm::length(d) > 1e-6f) {
            const si::Vec3 t = glm::normalize(d);
            normal = glm::normalize(normal - t * glm::dot(normal, t));
            tangent = t;
        }
        const si::Vec3 binormal = glm::cross(tangent, normal);
        for (int k = 0; k < sides; ++k) {
            const float a = float(k) / float(sides) * 6.2831853f;
            const si::Vec3 radial = std::cos(a) * normal + std::sin(a) * binormal;
            si::Vertex v;
            v.position = path[size_t(i)] + radial * radius;
            v.normal = radial;
            v.uv = {float(k) / float(sides), float(i) / float(rings - 1)};
            mesh->vertices.push_back(v);
        }
    }
    // The side index wraps to close the ring: with 10 sides, at(2, 10) is 20, the same vertex as
    // at(2, 0).
    auto at = [&](int ring, int side) { return uint32_t(ring * sides + (side % sides)); };
    for (int i = 0; i + 1 < rings; ++i) {
        for (int k = 0; k < sides; ++k) {
            uint32_t a = at(i, k), b = at(i + 1, k), c = at(i, k + 1), d = at(i + 1, k + 1);
            // Wind so the face normal cross(c - a, b - a) points outward.
            const si::Vec3 pa = mesh->vertices[a].position, pb = mesh->vertices[b].position,
                           pc = mesh->vertices[c].position;
            // Both index orders wind the quad's two triangles alike, so the test on the first one
            // settles both.
            if (glm::dot(glm::cross(pc - pa, pb - pa), mesh->vertices[a].normal) < 0) {
                std::swap(b, c);
                mesh->indices.insert(mesh->indices.end(), {a, b, c, b, d, c});
            } else {
                mesh->indices.insert(mesh->indices.end(), {a, b, c, c, b, d});
            }
        }
    }
    mesh->recalculate_bounds();
    return mesh;
}

}  // namespace game
