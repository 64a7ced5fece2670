#include "kits/fps/fps_hit_messages.h"

#include "engine/core/log.h"
#include "engine/physics/physics_types.h"

namespace si {

void FpsHitMessages::describe(TypeBuilder<FpsHitMessages>& t) {
    t.field("tag", &FpsHitMessages::tag).about("the tag of what counts as a hit");
    t.field("on_hit", &FpsHitMessages::on_hit).about("operations run in order on each hit");
    t.operation("Hit", &FpsHitMessages::hit).about("runs the on_hit bindings as a hit does");
}

void FpsHitMessages::on_contact_enter(const Contact& contact) {
    if (!contact.other_object().compare_tag(tag)) return;
    log_info("{} is hit by {}", object().path(), contact.other_object().name());
    hit();
}

void FpsHitMessages::hit() {
    // A binding may destroy this object or change the list: work from a copy, with handles.
    const std::string path = object().path();
    const auto bindings = on_hit;
    for (const ButtonBinding& b : bindings) {
        SceneObject* target = b.target.get();
        if (!target) {
            log_warning("FpsHitMessages on \"{}\": the target of \"{}\" is gone", path, b.operation);
            continue;
        }
        std::vector<Ref<Component>> comps;
        for (auto& c : target->components()) comps.emplace_back(c.get());
        bool taken = false;
        for (auto& c : comps)
            if (c && c->invoke(b.operation, b.arg)) taken = true;
        if (!taken)
            log_warning("FpsHitMessages on \"{}\": no component on \"{}\" has the operation \"{}\"", path,
                        target->path(), b.operation);
    }
}

}  // namespace si
