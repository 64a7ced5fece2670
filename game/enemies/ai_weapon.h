#pragma once
// Switches the knife's damage volume on and off. Animation events of the enemy's attack clip call
// Knife_Anim_Start when a strike begins and Knife_Anim_End when it ends.

#include "engine/scene/fields.h"

namespace game {

class AI_Weapon : public si::Component {
public:
    static constexpr const char* kTypeName = "AI_Weapon";

    si::ObjectRef CurrentWeapon;  // the knife: a box trigger volume and AI_Give_Damage

    static void describe(si::TypeBuilder<AI_Weapon>& t);

    void Knife_Anim_Start();
    void Knife_Anim_End();

private:
    void set_knife(bool on);
    bool warned_ = false;
};

}  // namespace game
