/*
 * Turns a press of the key, or a call of Toggle, into a flip of the Light's enabled state. The
 * key's name is resolved in on_created, and on_frame polls only the result.
 */
#include "game/player/flash_light.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/light.h"
#include "engine/scene/world.h"

namespace game {

void flashLight::describe(si::TypeBuilder<flashLight>& t) {
    t.field("key", &flashLight::key)
        .about("the key that switches the light; not the stone thrower's throw_key (validate refuses that)");
    t.operation("Toggle", &flashLight::Toggle)
        .about("switches the Light on this object on or off (also its key)");
}

void flashLight::on_created() {
    // An unknown name and the name of Key::None both end in the fallback to L.
    if (auto k = si::key_from_name(key); k && *k != si::Key::None) {
        key_ = *k;
    } else {
        si::log_warning("flashLight on \"{}\": key \"{}\" is not a key; using L", object().path(), key);
        key_ = si::Key::L;
    }
}

void flashLight::Toggle() {
    // Looks again while the reference is empty, as when Toggle is called before the first frame.
    if (!fL) fL.reset(get_component<si::Light>());
    if (fL) fL->set_enabled(!fL->enabled());
}

void flashLight::on_first_frame() {
    fL.reset(get_component<si::Light>());
}

void flashLight::on_frame() {
    if (world().input().key_down(key_)) Toggle();
}

}  // namespace game
