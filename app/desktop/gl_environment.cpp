// What every shader may read of the scene around the thing it draws: the sky's colours and the
// sun, fog, light from above and below, the time (for waves), and the sun's shadow map.

#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/gl_renderer.h"

namespace si::desktop {

namespace {

// The shadow map sits on a unit of its own, past the ones materials use.
constexpr int kShadowUnit = 15;

Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

}  // namespace

void GlRenderer::set_scene_uniforms(const GlProgram& p, const Lighting& lighting, bool shadows) {
    const EnvironmentState& e = environment_;
    auto vec3 = [&](const char* name, Vec3 v) {
        if (GLint at = p.location(name); at >= 0) glUniform3fv(at, 1, glm::value_ptr(v));
    };
    auto float1 = [&](const char* name, float v) {
        if (GLint at = p.location(name); at >= 0) glUniform1f(at, v);
    };
    vec3("u_ambient_sky", lighting.ambient_sky);
    vec3("u_ambient_ground", lighting.ambient_ground);
    vec3("u_sky_top", rgb(e.sky_top));
    vec3("u_sky_horizon", rgb(e.sky_horizon));
    vec3("u_sky_ground", rgb(e.sky_ground));
    vec3("u_sun_direction", lighting.main_direction);
    vec3("u_sun_color", rgb(e.sun_color));
    // No disc when there is no sun to have one.
    float sun_cos =
        e.sun_size > 0 && glm::length(lighting.main_color) > 0 ? std::cos(e.sun_size * 0.5f * deg2rad) : 2.0f;
    float1("u_sun_cos", sun_cos);
    vec3("u_fog_color", rgb(e.fog_color));
    float1("u_fog_density", std::max(e.fog_density, 0.0f));
    float1("u_time", float(std::fmod(time_, 3600.0)));

    if (GLint at = p.location("u_shadow_map"); at >= 0) {
        // A shadow sampler must always see a depth texture, even when shadows are off.
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadow_.sampled ? shadow_.sampled : shadow_.depth);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(at, kShadowUnit);
    }
    const bool on = shadows && shadow_.valid;
    float1("u_shadow_strength", on ? std::clamp(e.shadow_strength, 0.0f, 1.0f) : 0.0f);
    float1("u_shadow_texel", shadow_.size > 0 ? 1.0f / float(shadow_.size) : 0.0f);
    if (GLint at = p.location("u_shadow_matrix"); at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(shadow_.world_to_map));
}

}  // namespace si::desktop
