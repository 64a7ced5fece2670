#include "game/player/flash_light.h"

#include "engine/input/input.h"
#include "engine/render/light.h"
#include "engine/scene/world.h"

namespace game {

void flashLight::describe(si::TypeBuilder<flashLight>&) {}

void flashLight::on_first_frame() {
    fL.reset(get_component<si::Light>());
}

void flashLight::on_frame() {
    if (world().input().key_down(si::Key::F) && fL) fL->set_enabled(!fL->enabled());
}

}  // namespace game
