#include "game/player/flash_light.h"

#include "engine/input/input.h"
#include "engine/render/light.h"
#include "engine/scene/world.h"

namespace game {

void flashLight::describe(si::TypeBuilder<flashLight>& t) {
    t.operation("Toggle", &flashLight::Toggle)
        .about("switches the Light on this object on or off (also the F key)");
}

void flashLight::Toggle() {
    if (!fL) fL.reset(get_component<si::Light>());
    if (fL) fL->set_enabled(!fL->enabled());
}

void flashLight::on_first_frame() {
    fL.reset(get_component<si::Light>());
}

void flashLight::on_frame() {
    if (world().input().key_down(si::Key::F)) Toggle();
}

}  // namespace game
