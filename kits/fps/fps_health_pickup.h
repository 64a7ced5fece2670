#pragma once
// A health pick-up: a trigger volume that heals the player who touches it, if he is hurt. On use it
// heals by `amount`, removes its object (at the end of the frame) and then sends "EnemyDead" to
// its own object, so that a counting component on the pick-up counts it. A player at full health
// leaves it where it is; if he is hurt while still standing in it, it is used then.

#include "engine/scene/fields.h"

namespace si {

class FpsPlayer;

class FpsHealthPickup : public Component {
public:
    static constexpr const char* kTypeName = "FpsHealthPickup";

    float amount = 25;

    static void describe(TypeBuilder<FpsHealthPickup>& t);

    bool used() const { return used_; }

    void on_trigger_enter(Collider& other) override;
    void on_trigger_stay(Collider& other) override;

private:
    void offer(Collider& other);
    bool used_ = false;
};

}  // namespace si
