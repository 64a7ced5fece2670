/*
 * Turns lines, particles and laid-out text into plain triangle lists, six unindexed vertices a
 * quad, appended to the caller's vector without clearing it. Lines and particles start from world
 * positions and take their orientation from the camera's axes, while text stays flat in its
 * object's plane and needs no camera. Particles and text share one quad helper; the line strip
 * writes its own vertices because normal and sideways offset differ at each end of a segment.
 */
#include "engine/render/draw_geometry.h"

#include <algorithm>
#include <numeric>

namespace si {

namespace {

// Both triangles, bl-br-tr and bl-tr-tl, turn the same way round, so callers must keep this corner
// order. uv_min lands on bl and uv_max on tr, and uv_min may hold the larger v, which is how text
// flips its glyphs.
void push_stream_quad(std::vector<StreamVertex>& out, Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Vec3 n, Vec2 uv_min,
                      Vec2 uv_max, Color c) {
    out.push_back({bl, n, uv_min, c});
    out.push_back({br, n, {uv_max.x, uv_min.y}, c});
    out.push_back({tr, n, uv_max, c});
    out.push_back({bl, n, uv_min, c});
    out.push_back({tr, n, uv_max, c});
    out.push_back({tl, n, {uv_min.x, uv_max.y}, c});
}

}  // namespace

void build_line_strip(const std::vector<Vec3>& pts, float width, Color color, const Facing& eye,
                      std::vector<StreamVertex>& out) {
    if (pts.size() < 2) return;
    const float half = width * 0.5f;
    std::vector<Vec3> side(pts.size());
    std::vector<Vec3> facing(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // An inner point takes the direction from its previous to its next neighbour, an end point
        // that of its single segment. Each point thus has one side offset, shared by the segments
        // that meet there, and the strip has no gaps at bends.
        Vec3 a = pts[i > 0 ? i - 1 : i], b = pts[i + 1 < pts.size() ? i + 1 : i];
        Vec3 tangent = b - a;
        // Normalizing a zero vector gives NaN, so coincident points, a camera standing on the
        // point and a line aimed straight at the camera each get a substitute direction.
        if (glm::length(tangent) < 1e-6f) tangent = Vec3(1, 0, 0);
        Vec3 to_camera = eye.position - pts[i];
        if (glm::length(to_camera) < 1e-6f) to_camera = -eye.forward;
        Vec3 s = glm::cross(glm::normalize(tangent), glm::normalize(to_camera));
        if (glm::length(s) < 1e-6f) s = eye.up;
        side[i] = glm::normalize(s) * half;
        facing[i] = glm::normalize(to_camera);
    }
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
    float along = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        float next = along + glm::length(pts[i + 1] - pts[i]);
        // Points 1 and then 3 units apart give total 4, so u runs 0 to 0.25 and then 0.25 to 1. If
        // all points coincide, total is 0 and the division is skipped.
        float u0 = total > 0 ? along / total : 0, u1 = total > 0 ? next / total : 1;
        Vec3 bl = pts[i] - side[i], tl = pts[i] + side[i];
        Vec3 br = pts[i + 1] - side[i + 1], tr = pts[i + 1] + side[i + 1];
        out.push_back({bl, facing[i], {u0, 0}, color});
        out.push_back({br, facing[i + 1], {u1, 0}, color});
        out.push_back({tr, facing[i + 1], {u1, 1}, color});
        out.push_back({bl, facing[i], {u0, 0}, color});
        out.push_back({tr, facing[i + 1], {u1, 1}, color});
        out.push_back({tl, facing[i], {u0, 1}, color});
        along = next;
    }
}

void build_particle_quads(const std::vector<ParticleDraw>& particles, const Facing& eye,
                          std::vector<StreamVertex>& out) {
    std::vector<size_t> order(particles.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Depth is measured along the view direction, not as distance to the camera. The stable sort
    // keeps particles of equal depth in their input order, and sorting indices leaves the input
    // untouched.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return glm::dot(particles[a].position - eye.position, eye.forward) >
               glm::dot(particles[b].position - eye.position, eye.forward);
    });
    const Vec3 normal = -eye.forward;
    for (size_t i : order) {
        const ParticleDraw& p = particles[i];
        Vec3 r = eye.right * (p.size * 0.5f), u = eye.up * (p.size * 0.5f);
        push_stream_quad(out, p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                         normal, {0, 0}, {1, 1}, p.color);
    }
}

void build_text_quads(const LaidOutText& text, float character_size, TextMeshAnchor anchor,
                      TextMeshAlignment alignment, std::vector<StreamVertex>& out) {
    const float px = text.line_height;
    if (px <= 0 || text.lines.empty()) return;
    const float s = character_size / px;  // object units per font pixel
    float block_width = 0;
    for (const GlyphLine& l : text.lines) block_width = std::max(block_width, l.width);
    const float block_height = float(text.lines.size()) * px;

    // Anchors go row by row: upper, middle, lower; each left, centre, right.
    const int a = int(anchor);
    // Offsets are in font pixels with y up: two lines of 16 pixels make a block 32 high, so the
    // middle row gives ay = 16, putting the first line's top at 16 and the second's at 0.
    const float ax = (a % 3 == 0) ? 0.0f : (a % 3 == 1 ? -block_width * 0.5f : -block_width);
    const float ay = (a / 3 == 0) ? 0.0f : (a / 3 == 1 ? block_height * 0.5f : block_height);
    const Vec3 normal(0, 0, -1);
    for (size_t li = 0; li < text.lines.size(); ++li) {
        const GlyphLine& line = text.lines[li];
        const float x = alignment == TextMeshAlignment::Left
                            ? 0.0f
                            : (alignment == TextMeshAlignment::Center ? (block_width - line.width) * 0.5f
                                                                      : block_width - line.width);
        const float top = float(li) * px;
        auto at = [&](float gx, float gy) { return Vec3((ax + x + gx) * s, (ay - top - gy) * s, 0.0f); };
        for (const PlacedGlyph& g : line.glyphs)
            // The quad's top takes the atlas's top row.
            push_stream_quad(out, at(g.x0, g.y1), at(g.x1, g.y1), at(g.x1, g.y0), at(g.x0, g.y0), normal,
                             {g.uv_top_left.x, g.uv_bottom_right.y}, {g.uv_bottom_right.x, g.uv_top_left.y},
                             Color::white);
    }
}

}  // namespace si
