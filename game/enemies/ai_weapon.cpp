/*
 * Turns the knife's BoxCollider on and off at two events of the attack clip. Both handlers go
 * through set_knife; the damage itself comes from AI_Give_Damage when something enters the enabled
 * trigger.
 */
#include "game/enemies/ai_weapon.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"

namespace game {

void AI_Weapon::describe(si::TypeBuilder<AI_Weapon>& t) {
    t.required("CurrentWeapon", &AI_Weapon::CurrentWeapon)
        .about("the knife: a trigger box with AI_Give_Damage");
    t.operation("Knife_Anim_Start", &AI_Weapon::Knife_Anim_Start)
        .about("arms the knife (an event of the attack clip)");
    t.operation("Knife_Anim_End", &AI_Weapon::Knife_Anim_End)
        .about("disarms the knife (an event of the attack clip)");
}

void AI_Weapon::Knife_Anim_Start() {
    set_knife(true);
}

void AI_Weapon::Knife_Anim_End() {
    set_knife(false);
}

// An unset CurrentWeapon and one without a BoxCollider end in the same branch. They share warned_,
// so a start followed by an end logs one error, not two.
void AI_Weapon::set_knife(bool on) {
    si::BoxCollider* box = CurrentWeapon ? CurrentWeapon->get_component<si::BoxCollider>() : nullptr;
    if (box) {
        box->set_enabled(on);
    } else if (!warned_) {
        // A fault of the enemy's data: said once, and the strike does nothing.
        warned_ = true;
        si::log_error("AI_Weapon on \"{}\": CurrentWeapon \"{}\" has no BoxCollider to switch",
                      object().path(), CurrentWeapon ? CurrentWeapon->path() : "(none)");
    }
}

}  // namespace game
