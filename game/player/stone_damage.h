#pragma once
// A thing that catches fire after five hits: each ApplyCustomDamage takes 25 from its health
// (100 from its first frame); below 0 the fire shows, and every later hit shows it again.

#include "engine/scene/fields.h"

namespace game {

class StoneDamage : public si::Component {
public:
    static constexpr const char* kTypeName = "StoneDamage";

    static constexpr int kStartHealth = 100;
    static constexpr int kHitCost = 25;

    int health = 0;
    si::ObjectRef Fire;

    static void describe(si::TypeBuilder<StoneDamage>& t);
    void on_first_frame() override;

    void ApplyCustomDamage();
};

}  // namespace game
