#pragma once
// The frame's one per-pixel spot light (a flashlight's cone on the floor and the walls). The
// lighting code takes the first enabled spot light of the frame for it; lit shaders that read the
// u_spot_* uniforms shade it per pixel, and every other spot light stays a per-object light.

#include "app/desktop/gl_program.h"
#include "engine/math/math.h"

namespace si::desktop {

struct SpotLight {
    Vec3 position{0.0f};
    Vec3 direction{0, 0, 1};  // where it shines, unit
    Vec3 color{0.0f};         // colour x intensity
    float range = 10;
    float spot_angle = 30;  // the whole cone, degrees
};

// Sets the spot uniforms a program reads; nullptr switches the spot off for that draw.
void set_spot_uniforms(const GlProgram& program, const SpotLight* spot);

}  // namespace si::desktop
