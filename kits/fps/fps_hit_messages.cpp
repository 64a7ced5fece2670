/*
 * A contact whose other object has the tag is logged and handed to hit(), which runs the bindings.
 * The Hit operation enters at hit() directly, so it needs no tag and writes no such log line.
 */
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
    run_bindings(on_hit, fmt::format("FpsHitMessages on \"{}\"", object().path()));
}

}  // namespace si
