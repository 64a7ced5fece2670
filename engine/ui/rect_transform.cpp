#include "engine/ui/rect_transform.h"

#include "engine/scene/world.h"
#include "engine/ui/ui_layout.h"

namespace si {

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
    t.field("anchor_min", &RectTransform::anchor_min);
    t.field("anchor_max", &RectTransform::anchor_max);
    t.field("offset_min", &RectTransform::offset_min);
    t.field("offset_max", &RectTransform::offset_max);
    t.field("pivot", &RectTransform::pivot);
}

Rect RectTransform::screen_rect() const {
    return placement_of(object()).screen();
}

void RectTransform::set_anchored_position(Vec2 position) {
    Vec2 move = position - anchored_position();
    offset_min += move;
    offset_max += move;
}

void RectTransform::set_size_delta(Vec2 size) {
    Vec2 at = anchored_position();
    offset_min = at - size * pivot;
    offset_max = at + size * (Vec2(1.0f) - pivot);
}

}  // namespace si
