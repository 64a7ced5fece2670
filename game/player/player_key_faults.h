#pragma once
// A scene-data check: a flashlight and a stone thrower in one scene must not share a key. With
// one key for both, every throw would also switch the light (and every switch throw a stone).

#include <string>
#include <vector>

namespace si {
class World;
}

namespace game {

// One line per flashlight whose key is a stone thrower's throw_key, naming both objects and the
// key; empty when the keys are apart. Inactive objects count.
std::vector<std::string> player_key_faults(const si::World& world);

}  // namespace game
