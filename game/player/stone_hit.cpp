/*
 * Reacts to contacts with stones by damaging the breakable beside it and then switching two lists
 * of objects, with no memory of earlier hits.
 */
#include "game/player/stone_hit.h"

#include "engine/core/log.h"
#include "engine/physics/physics_types.h"
#include "game/level/object_lists.h"
#include "kits/fps/fps_breakable.h"

namespace game {

void Stone_Hit::describe(si::TypeBuilder<Stone_Hit>& t) {
    t.field("Object_To_Activate", &Stone_Hit::Object_To_Activate).about("switched on when a stone hits");
    t.field("Object_To_Deactivate", &Stone_Hit::Object_To_Deactivate).about("switched off when a stone hits");
}

void Stone_Hit::on_contact_enter(const si::Contact& contact) {
    if (!contact.other_object().compare_tag("Stone")) return;
    // A missing breakable is logged once only, and the lists below are switched all the same.
    if (auto* breakable = get_component<si::FpsBreakable>()) {
        breakable->apply_damage(kStoneDamage);
    } else if (!warned_breakable_) {
        warned_breakable_ = true;
        si::log_error("{}: no FpsBreakable on the same object; stones switch its lists only",
                      describe_owner(*this));
    }
    // This runs after the damage call, on each stone contact, whatever health is left.
    set_all_active(Object_To_Activate, true, *this, "Object_To_Activate", Unset::Fault);
    set_all_active(Object_To_Deactivate, false, *this, "Object_To_Deactivate", Unset::Fault);
}

}  // namespace game
