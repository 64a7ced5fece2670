#pragma once
// Something the player can break: a crate, a pot, a plank. Damage comes in through apply_damage
// (a stone's hit, a script); when hit_points are used up it breaks, once: its break effect appears
// (an object switched on, or a copy of a template made where the thing stands) and plays its
// particles, and the thing's own renderers and colliders are switched off.
//
// stone_damage lets a breakable take damage by itself from contacts with objects tagged "Stone";
// at 0 (the default) contacts do nothing and damage comes only from outside.

#include "engine/scene/fields.h"
#include "engine/scene/object_template.h"

namespace si {

class FpsBreakable : public Component {
public:
    static constexpr const char* kTypeName = "FpsBreakable";

    float hit_points = 100;
    ObjectRef break_effect;             // switched on when it breaks (may be a child)
    TemplateRef break_effect_template;  // or copied in at the thing's position and rotation
    float stone_damage = 0;

    static void describe(TypeBuilder<FpsBreakable>& t);

    // Takes amount from hit_points; breaks when they reach 0. Negative or non-finite amounts are
    // refused with a warning; a broken thing takes no more damage.
    void apply_damage(float amount);
    bool broken() const { return broken_; }
    // The copy made from break_effect_template, if any (empty once it is gone).
    SceneObject* spawned_effect() const { return spawned_.get(); }

    // Operations a level can bind.
    void ApplyDamage(float amount) { apply_damage(amount); }
    void Break();

    void on_contact_enter(const Contact& contact) override;

private:
    void show_effect(SceneObject& effect);
    bool broken_ = false;
    ObjectRef spawned_;
};

}  // namespace si
