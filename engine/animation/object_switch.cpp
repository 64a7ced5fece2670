#include "engine/animation/object_switch.h"

namespace si {

void ObjectSwitch::describe(TypeBuilder<ObjectSwitch>& t) {
    t.field("targets", &ObjectSwitch::targets).about("the objects shown and hidden");
    t.operation("SwitchOn", &ObjectSwitch::switch_on).about("activates every target");
    t.operation("SwitchOff", &ObjectSwitch::switch_off).about("deactivates every target");
    t.operation("Toggle", &ObjectSwitch::toggle).about("switches each target to the other state");
}

void ObjectSwitch::set_all(bool active) {
    // A copy: switching an object runs its lifecycle calls, which may change this list.
    auto targets_now = targets;
    for (auto& o : targets_now)
        if (o) o->set_active(active);
}

void ObjectSwitch::toggle() {
    auto targets_now = targets;
    for (auto& o : targets_now)
        if (o) o->set_active(!o->active_self());
}

}  // namespace si
