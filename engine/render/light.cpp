#include "engine/render/light.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace si {

void Light::describe(TypeBuilder<Light>& t) {
    t.field("light_type", &Light::light_type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("spot_angle", &Light::spot_angle);
}

void Light::on_enabled() {
    world().system<RenderSystem>().add_light(*this);
}
void Light::on_disabled() {
    world().system<RenderSystem>().remove_light(*this);
}

}  // namespace si
