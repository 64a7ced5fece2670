#pragma once
// Sits on the knife: every entry of the player into the switched-on knife volume is one hit.

#include <cstdint>

#include "engine/scene/fields.h"

namespace game {

class AI_Give_Damage : public si::Component {
public:
    static constexpr const char* kTypeName = "AI_Give_Damage";

    int32_t Damage_Value = 0;  // health taken per touch

    static void describe(si::TypeBuilder<AI_Give_Damage>& t);

    void on_trigger_enter(si::Collider& other) override;
};

}  // namespace game
