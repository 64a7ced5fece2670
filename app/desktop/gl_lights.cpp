// The lights besides the main one, per pixel: for each draw the eight that reach its bounds
// most strongly go to the shader as arrays (Standard.frag reads them).

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"

namespace si::desktop {

namespace {

// Caps the chosen list and is also the element count of each array upload, so the arrays in
// OtherLights need at least this many entries.
constexpr int kMaxOtherLights = 8;

float brightness(Vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace

// Scores each extra light by brightness times squared falloff to the nearest point of a sphere
// around the bounds, then keeps the strongest. A white light of range 10 whose nearest distance is
// 5 gets fall 0.5 and strength 0.25. Directional lights have no falloff and compete on brightness
// alone.
GlRenderer::OtherLights GlRenderer::choose_other_lights(const Bounds& world, const Lighting& lighting) {
    OtherLights out;
    if (world.empty() || lighting.extra.empty()) return out;
    struct Chosen {
        const Light* light;
        float strength;
    };
    std::vector<Chosen> chosen;
    const Vec3 center = world.center();
    const float radius = glm::length(world.extents());
    for (const Light& l : lighting.extra) {
        if (l.type == int(LightType::Directional)) {
            chosen.push_back({&l, brightness(l.color)});
            continue;
        }
        // The light may reach some of the object even when its centre is out of range.
        float nearest = std::max(0.0f, glm::length(l.position - center) - radius);
        // Testing the range first also keeps the division below from dividing by zero.
        if (l.range <= 0 || nearest >= l.range) continue;
        float fall = 1.0f - nearest / l.range;
        chosen.push_back({&l, brightness(l.color) * fall * fall});
    }
    // The stable sort keeps equally strong lights in the order of lighting.extra, so a tie at the
    // cut goes to the earlier one.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Chosen& a, const Chosen& b) { return a.strength > b.strength; });
    if (chosen.size() > size_t(kMaxOtherLights)) chosen.resize(kMaxOtherLights);
    for (size_t i = 0; i < chosen.size(); ++i) {
        const Light& l = *chosen[i].light;
        const bool directional = l.type == int(LightType::Directional);
        const bool is_spot = l.type == int(LightType::Spot);
        // spot_angle is the full cone in degrees: 60 gives an edge at cos 30, about 0.87, and a
        // soft start at cos 24, about 0.91.
        const float cos_edge = std::cos(l.spot_angle * 0.5f * deg2rad);
        const float cos_soft = std::cos(l.spot_angle * 0.4f * deg2rad);
        out.position[i] = Vec4(l.position, directional ? 0.0f : std::max(l.range, 1e-3f));
        out.color[i] = Vec4(l.color, cos_soft);
        // No cosine is as low as -2, so it cannot be mistaken for a real cone edge.
        out.spot[i] = Vec4(l.direction, is_spot ? cos_edge : -2.0f);
    }
    out.count = int(chosen.size());
    return out;
}

// Program p must be in use, since glUniform writes to the current program. Whole arrays go up
// whatever the count; u_light_count says how many entries hold a light.
void GlRenderer::set_other_lights(const GlProgram& p, const OtherLights& lights) {
    const GLint count_at = p.location("u_light_count");
    if (count_at < 0) return;
    glUniform1i(count_at, GLint(lights.count));
    if (GLint at = p.location("u_light_position"); at >= 0)
        glUniform4fv(at, kMaxOtherLights, glm::value_ptr(lights.position[0]));
    if (GLint at = p.location("u_light_colors"); at >= 0)
        glUniform4fv(at, kMaxOtherLights, glm::value_ptr(lights.color[0]));
    if (GLint at = p.location("u_light_spot"); at >= 0)
        glUniform4fv(at, kMaxOtherLights, glm::value_ptr(lights.spot[0]));
}

}  // namespace si::desktop
