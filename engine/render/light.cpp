/*
 * Describes a light's settings for scene data and keeps the light entered in its world's
 * RenderSystem between on_enabled and on_disabled, which must stay a matching pair so that a
 * disabled light is no longer listed there.
 */
#include "engine/render/light.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace si {

void Light::describe(TypeBuilder<Light>& t) {
    t.field("light_type", &Light::light_type).about("Directional (the sun), Point or Spot");
    t.field("color", &Light::color).about("the light's colour");
    t.field("intensity", &Light::intensity).about("brightness multiplier");
    t.field("range", &Light::range).about("metres a point or spot light reaches");
    t.field("spot_angle", &Light::spot_angle).about("a spot light's cone, degrees across");
}

void Light::on_enabled() {
    world().system<RenderSystem>().add_light(*this);
}
void Light::on_disabled() {
    world().system<RenderSystem>().remove_light(*this);
}

}  // namespace si
