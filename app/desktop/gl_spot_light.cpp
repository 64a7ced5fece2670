/*
 * Uploads one spot light, or none, to a program's u_spot_* uniforms, skipping those the program
 * lacks.
 */
#include "app/desktop/gl_spot_light.h"

#include <cmath>
#include <glm/gtc/type_ptr.hpp>

namespace si::desktop {

void set_spot_uniforms(const GlProgram& p, const SpotLight* spot) {
    const GLint color = p.location("u_spot_color");
    if (color < 0) return;
    if (!spot) {
        // Only the colour is cleared; position, direction, range and cone keep whatever the
        // program last held.
        glUniform3f(color, 0, 0, 0);
        return;
    }
    glUniform3fv(color, 1, glm::value_ptr(spot->color));
    if (GLint l = p.location("u_spot_position"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(spot->position));
    if (GLint l = p.location("u_spot_direction"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(spot->direction));
    if (GLint l = p.location("u_spot_range"); l >= 0) glUniform1f(l, spot->range);
    // The cone's edge at half the angle, fully lit inside four fifths of it.
    const float half = spot->spot_angle * 0.5f * deg2rad;
    // The wider angle has the smaller cosine: a 30 degree spot sends cos 15 = 0.966, then cos 12 =
    // 0.978.
    if (GLint l = p.location("u_spot_cone"); l >= 0) glUniform2f(l, std::cos(half), std::cos(half * 0.8f));
}

}  // namespace si::desktop
