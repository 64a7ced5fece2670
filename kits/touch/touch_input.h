#pragma once
// The touch input kit's queries, as the game reads them:
//   TouchInput::axis("Horizontal"), TouchInput::key(Key::Return), TouchInput::key_down(Key::P)
// They answer for the running world (World::current()); the forms taking a World do the same
// for a given one.
//
// axis(name): the keys' axis (engine input: "Horizontal" A/D and arrows, "Vertical" W/S and
// arrows, or an input-script override) plus every enabled on-screen stick that names that axis,
// clamped to [-1, 1]. For a name that only sticks use, the engine input is not asked (so it
// does not warn about an axis it does not know).

#include <string_view>
#include <vector>

#include "engine/input/keys.h"
#include "engine/scene/world.h"

namespace si {

class OnScreenStick;

class TouchInput {
public:
    static float axis(std::string_view name);
    static bool key(Key key);
    static bool key_down(Key key);
    static bool key_up(Key key);

    static float axis(World& world, std::string_view name);
    static bool key(World& world, Key key);
    static bool key_down(World& world, Key key);
    static bool key_up(World& world, Key key);
};

// Keeps the enabled sticks and drives them from the frame's input.
class TouchSystem : public WorldSystem {
public:
    explicit TouchSystem(World& world) : world_(world) {}
    void input() override;

    void add(OnScreenStick& stick);
    void remove(OnScreenStick& stick);
    const std::vector<OnScreenStick*>& sticks() const { return sticks_; }

private:
    World& world_;
    std::vector<OnScreenStick*> sticks_;
};

void register_touch_types();

}  // namespace si
