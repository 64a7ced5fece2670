#include "engine/render/environment.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace si {

void Environment::describe(TypeBuilder<Environment>& t) {
    t.field("sky_top", &EnvironmentState::sky_top);
    t.field("sky_horizon", &EnvironmentState::sky_horizon);
    t.field("sky_ground", &EnvironmentState::sky_ground);
    t.field("sun_size", &EnvironmentState::sun_size);
    t.field("sun_color", &EnvironmentState::sun_color);
    t.field("ambient_sky", &EnvironmentState::ambient_sky);
    t.field("ambient_ground", &EnvironmentState::ambient_ground);
    t.field("fog_color", &EnvironmentState::fog_color);
    t.field("fog_density", &EnvironmentState::fog_density);
    t.field("shadow_strength", &EnvironmentState::shadow_strength);
    t.field("shadow_distance", &EnvironmentState::shadow_distance);
}

void Environment::on_enabled() {
    world().system<RenderSystem>().add_environment(*this);
}
void Environment::on_disabled() {
    world().system<RenderSystem>().remove_environment(*this);
}

}  // namespace si
