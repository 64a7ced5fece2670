#pragma once
// A tree that falls after five hits. Each ApplyCustomDamage takes 25 from its health (100 from its
// first frame); once below 0 the tree gets a physics body if it has none, trades its mesh-shaped
// collision volume for its capsule, and starts "DropTree": it falls freely for 1 s, then its spin
// is slowed (angular drag 2), and 3 s later the tree is removed.

#include "engine/scene/fields.h"

namespace game {

class TreeDamage : public si::Component {
public:
    static constexpr const char* kTypeName = "TreeDamage";

    static constexpr int kStartHealth = 100;
    static constexpr int kHitCost = 25;
    static constexpr double kFreeFallSeconds = 1;
    static constexpr float kFallingAngularDrag = 2;
    static constexpr double kRemoveAfterSeconds = 3;

    int health = 0;

    static void describe(si::TypeBuilder<TreeDamage>& t);
    void on_first_frame() override;

    void ApplyCustomDamage();
    si::Routine DropTree();
};

}  // namespace game
