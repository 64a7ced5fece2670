/*
 * Compares each flashlight with each stone thrower in the world and returns a message for each
 * pair on the same key; it changes nothing in the scene.
 */
#include "game/player/player_key_faults.h"

#include <fmt/format.h>

#include "engine/input/keys.h"
#include "engine/scene/world.h"
#include "game/player/flash_light.h"
#include "kits/fps/fps_stone_thrower.h"

namespace game {

std::vector<std::string> player_key_faults(const si::World& world) {
    std::vector<std::string> faults;
    for (const flashLight* light : world.find_components<flashLight>(true)) {
        const auto light_key = si::key_from_name(light->key);
        if (!light_key) continue;  // an unknown name is reported where the light starts
        for (const si::FpsStoneThrower* thrower : world.find_components<si::FpsStoneThrower>(true)) {
            // Compares resolved keys, not names. An unknown throw_key resolves to empty and cannot
            // equal light_key, which is set by now; without the check above, two unknown names
            // would count as a clash.
            if (si::key_from_name(thrower->throw_key) != light_key) continue;
            faults.push_back(fmt::format(
                "flashLight on \"{}\" (key \"{}\") and FpsStoneThrower on \"{}\" (throw_key \"{}\") use the "
                "same key: give one of them another",
                light->object().path(), light->key, thrower->object().path(), thrower->throw_key));
        }
    }
    return faults;
}

}  // namespace game
