#pragma once
// The rectangle of a UI object inside its parent's (see engine/ui/canvas.h for the units).

#include "engine/math/math.h"
#include "engine/scene/fields.h"
#include "engine/ui/rect.h"

namespace si {

// Where a UI object sits in its parent's rectangle. The anchors are fractions of the parent's
// size; the offsets (reference pixels) move the rectangle's lower-left and upper-right corners
// away from the anchor points. The default fills the parent.
//
// The object's transform scale (x, y) scales the rectangle and everything below it about the
// pivot, so a tween of the scale grows or shrinks a button on screen. Position and rotation of
// the transform play no part.
class RectTransform : public Component {
public:
    static constexpr const char* kTypeName = "RectTransform";

    Vec2 anchor_min{0.0f, 0.0f};
    Vec2 anchor_max{1.0f, 1.0f};
    Vec2 offset_min{0.0f, 0.0f};
    Vec2 offset_max{0.0f, 0.0f};
    Vec2 pivot{0.5f, 0.5f};  // fraction of the object's own rectangle

    static void describe(TypeBuilder<RectTransform>& t);

    // The rectangle on screen, through the parents' RectTransforms up to the Canvas. Objects
    // between that carry no RectTransform pass their parent's rectangle on unchanged. Without a
    // Canvas above it the object is placed in the whole screen at scale 1.
    Rect screen_rect() const;

    // The pivot's position relative to the anchors' reference point (reference pixels), and the
    // size beyond the anchors' span. Setting one keeps the other.
    Vec2 anchored_position() const { return offset_min + (offset_max - offset_min) * pivot; }
    void set_anchored_position(Vec2 position);
    Vec2 size_delta() const { return offset_max - offset_min; }
    void set_size_delta(Vec2 size);
};

}  // namespace si
