/*
 * Counts hits against a health value and lights a fire when it drops below zero.
 */
#include "game/player/stone_damage.h"

#include "game/level/object_lists.h"

namespace game {

void StoneDamage::describe(si::TypeBuilder<StoneDamage>& t) {
    t.required("Fire", &StoneDamage::Fire).about("the fire shown once the health runs out");
    t.operation("ApplyCustomDamage", &StoneDamage::ApplyCustomDamage)
        .about("takes 25 health; below 0 the fire shows");
}

void StoneDamage::on_first_frame() {
    health = kStartHealth;
}

void StoneDamage::ApplyCustomDamage() {
    health = health - kHitCost;
    // Four hits leave exactly 0, which is not enough; the fifth gives -25.
    if (health < 0 && require_set(Fire, *this, "Fire")) Fire->set_active(true);
}

}  // namespace game
