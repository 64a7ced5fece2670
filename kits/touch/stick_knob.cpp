/*
 * Moves the knob's RectTransform each frame by the stick's drag as a fraction of its radius,
 * scaled to reach.
 */
#include "kits/touch/stick_knob.h"

#include "engine/ui/rect_transform.h"
#include "kits/touch/on_screen_stick.h"

namespace si {

void StickKnob::describe(TypeBuilder<StickKnob>& t) {
    t.required("stick", &StickKnob::stick).about("the on-screen stick whose deflection the knob shows");
    t.field("reach", &StickKnob::reach).about("how far the knob moves at full deflection, reference pixels");
}

void StickKnob::on_after_frame() {
    auto* rt = get_component<RectTransform>();
    if (!rt || !stick) return;
    // effective_radius() is above 0, so the division holds; a drag of half the radius with reach
    // 60 gives 30.
    Vec2 deflection = (stick->knob() - stick->centre()) / stick->effective_radius();
    rt->set_anchored_position(deflection * reach);
}

}  // namespace si
