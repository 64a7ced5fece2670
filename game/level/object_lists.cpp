/*
 * Switches lists of scene objects for a component and logs unset references, each line opening
 * with the owner's type name and object path.
 */
#include "game/level/object_lists.h"

#include "engine/core/log.h"

namespace game {

std::string describe_owner(const si::Component& owner) {
    return fmt::format("{} on \"{}\"", owner.type().name, owner.object().path());
}

void set_all_active(const std::vector<si::ObjectRef>& list, bool active, const si::Component& owner,
                    std::string_view field, Unset unset) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (si::SceneObject* o = list[i].get()) {
            o->set_active(active);
        } else if (unset == Unset::Fault) {
            // The index names the exact slot, such as ObjectsToActivate[2], and the loop goes on
            // with the next entry.
            si::log_error("{}: {}[{}] is not set; skipped", describe_owner(owner), field, i);
        }
    }
}

bool require_set(const si::ObjectRef& ref, const si::Component& owner, std::string_view field) {
    if (ref) return true;
    si::log_error("{}: {} is not set", describe_owner(owner), field);
    return false;
}

}  // namespace game
