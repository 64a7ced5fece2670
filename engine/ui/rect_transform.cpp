/*
 * Describes a rectangle by anchors and offsets, and moves or resizes it by rewriting the offsets
 * alone. Its place on screen is worked out afresh through placement_of on each call.
 */
#include "engine/ui/rect_transform.h"

#include "engine/scene/world.h"
#include "engine/ui/ui_layout.h"

namespace si {

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
    t.field("anchor_min", &RectTransform::anchor_min)
        .about("lower-left anchor, as fractions of the parent's size");
    t.field("anchor_max", &RectTransform::anchor_max)
        .about("upper-right anchor, as fractions of the parent's size");
    t.field("offset_min", &RectTransform::offset_min)
        .about("lower-left corner from its anchor, reference pixels");
    t.field("offset_max", &RectTransform::offset_max)
        .about("upper-right corner from its anchor, reference pixels");
    t.field("pivot", &RectTransform::pivot)
        .about("the point scaling grows from, as fractions of the rectangle");
}

Rect RectTransform::screen_rect() const {
    return placement_of(object()).screen();
}

void RectTransform::set_anchored_position(Vec2 position) {
    Vec2 move = position - anchored_position();
    // Shifting both corners equally keeps the size unchanged.
    offset_min += move;
    offset_max += move;
}

void RectTransform::set_size_delta(Vec2 size) {
    // Read before the offsets change, so the pivot point stays put while the size grows around it.
    // With at = 0, size 100 and pivot 0.25, the offsets become -25 and 75.
    Vec2 at = anchored_position();
    offset_min = at - size * pivot;
    offset_max = at + size * (Vec2(1.0f) - pivot);
}

}  // namespace si
