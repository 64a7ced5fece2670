/*
 * Damage, from apply_damage or from contacts with objects tagged Stone, drains hit_points, and at
 * zero Break runs. Break latches broken_, which turns away later damage and breaks, then switches
 * off the renderers and colliders outside the effect and shows the effect. One break can show both
 * kinds of effect: the object already in the scene first, then the copy of the template.
 */
#include "kits/fps/fps_breakable.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace si {

void FpsBreakable::describe(TypeBuilder<FpsBreakable>& t) {
    t.field("hit_points", &FpsBreakable::hit_points).about("used up by damage; it breaks at 0");
    t.field("break_effect", &FpsBreakable::break_effect).about("switched on when it breaks (may be a child)");
    t.field("break_effect_template", &FpsBreakable::break_effect_template)
        .about("or copied in at the thing's position and rotation when it breaks");
    t.field("stone_damage", &FpsBreakable::stone_damage)
        .about("damage per contact with an object tagged Stone; 0: contacts do nothing");
    t.operation("ApplyDamage", &FpsBreakable::ApplyDamage).about("takes this many hit points");
    t.operation("Break", &FpsBreakable::Break)
        .about("breaks it at once: renderers and colliders off, the effect shown");
}

void FpsBreakable::apply_damage(float amount) {
    // Tested before broken_, so a bad amount is warned about even on a broken thing; NaN and
    // infinity never reach hit_points.
    if (!std::isfinite(amount) || amount < 0) {
        log_warning("FpsBreakable on \"{}\": damage {} refused (it must be a number of 0 or more)",
                    object().path(), amount);
        return;
    }
    if (broken_ || amount == 0) return;
    // Held at 0 from below: 10 hit points less 25 damage leaves 0, not -15, and it breaks.
    hit_points = std::max(0.0f, hit_points - amount);
    log_info("{} takes {:g} damage (hit points {:g})", object().path(), amount, hit_points);
    if (hit_points <= 0) Break();
}

void FpsBreakable::Break() {
    if (broken_) return;
    // Set before the effect is switched on, so that a call coming back in from there returns
    // early.
    broken_ = true;
    // Break can be called with points left, so they are cleared here to agree with broken_.
    hit_points = 0;
    log_info("{} breaks", object().path());

    // The thing's own look and collision go; the effect may sit among its children, so it is
    // left alone.
    SceneObject* effect = break_effect.get();
    // With no effect object everything counts as outside; otherwise that object and its
    // descendants keep their renderers and colliders.
    auto outside_effect = [&](const Component* c) {
        return !effect || (&c->object() != effect && !c->object().is_descendant_of(*effect));
    };
    for (Renderer* r : object().get_components_in_children<Renderer>(true))
        if (outside_effect(r)) r->set_enabled(false);
    for (Collider* c : object().get_components_in_children<Collider>(true))
        if (outside_effect(c)) c->set_enabled(false);

    if (effect) {
        effect->set_active(true);
        show_effect(*effect);
    }
    if (break_effect_template) {
        SceneObject* copy =
            break_effect_template->instantiate(world(), transform().position(), transform().rotation());
        if (copy) {
            spawned_.reset(copy);
            show_effect(*copy);
        } else {
            log_warning("FpsBreakable on \"{}\": break effect template \"{}\" could not be copied",
                        object().path(), break_effect_template->source());
        }
    }
}

void FpsBreakable::show_effect(SceneObject& effect) {
    // Particles that wait to be told (not playing on their own) start with the break.
    for (ParticleSystem* p : effect.get_components_in_children<ParticleSystem>())
        if (!p->is_playing()) p->play();
}

void FpsBreakable::on_contact_enter(const Contact& contact) {
    // contact.other is tested before other_object() is called.
    if (stone_damage > 0 && contact.other && contact.other_object().compare_tag("Stone"))
        apply_damage(stone_damage);
}

}  // namespace si
