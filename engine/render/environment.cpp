/*
 * Gives the sky, sun, ambient, fog and shadow settings their names and descriptions for scene
 * data, and enters the component in its world's RenderSystem for as long as it is enabled. The
 * settings are members of the EnvironmentState base, which is why the field pointers name that
 * type and not Environment.
 */
#include "engine/render/environment.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace si {

void Environment::describe(TypeBuilder<Environment>& t) {
    t.field("sky_top", &EnvironmentState::sky_top).about("sky colour straight up");
    t.field("sky_horizon", &EnvironmentState::sky_horizon).about("sky colour at the horizon");
    t.field("sky_ground", &EnvironmentState::sky_ground).about("sky colour below the horizon");
    t.field("sun_size", &EnvironmentState::sun_size).about("the sun disc's size, degrees across; 0: no disc");
    t.field("sun_color", &EnvironmentState::sun_color).about("colour of the sun disc");
    t.field("ambient_sky", &EnvironmentState::ambient_sky)
        .about("light from above, blended with ambient_ground by a face's direction");
    t.field("ambient_ground", &EnvironmentState::ambient_ground).about("light from below");
    t.field("fog_color", &EnvironmentState::fog_color).about("colour far things fade to");
    t.field("fog_density", &EnvironmentState::fog_density)
        .about("exponential squared fog, per metre; 0: none");
    t.field("shadow_strength", &EnvironmentState::shadow_strength).about("0: no shadows, 1: full shade");
    t.field("shadow_distance", &EnvironmentState::shadow_distance)
        .about("how far from the camera the sun's shadow map reaches, metres");
}

// Must stay paired with on_disabled, which takes out the same object; otherwise the render system
// would go on counting an environment that is switched off.
void Environment::on_enabled() {
    world().system<RenderSystem>().add_environment(*this);
}
void Environment::on_disabled() {
    world().system<RenderSystem>().remove_environment(*this);
}

}  // namespace si
