#pragma once
// Advances every enabled animation component in the frame's animation step (after the timed
// routines, before the after-every-frame calls), in the order they were enabled.

#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/world.h"

namespace si {

// Scaled time stops with the time scale; unscaled time keeps going while the game is paused.
enum class AnimationUpdateMode { Scaled, Unscaled };
SI_ENUM_NAMES(AnimationUpdateMode, "Scaled", "Unscaled")

// A component the animation step drives. It joins while enabled on an active object.
class AnimatedComponent : public Component {
public:
    // One animation step of the frame, given the frame's scaled and unscaled time.
    virtual void animate(double scaled_dt, double unscaled_dt) = 0;

    void on_enabled() override;
    void on_disabled() override;
};

class AnimationSystem : public WorldSystem {
public:
    explicit AnimationSystem(World& world) : world_(world) {}
    void animate(double dt) override;

    void add(AnimatedComponent& c);
    void remove(AnimatedComponent& c);

private:
    World& world_;
    std::vector<Ref<AnimatedComponent>> members_;
};

}  // namespace si
