#pragma once
// The screen-space UI: a Canvas on a root object, RectTransforms (engine/ui/rect_transform.h) on
// the objects below it.
//
// Sizes in scene data are in reference pixels: the UI is laid out as if the screen were the
// canvas's reference resolution, then scaled to the real screen by scale_factor(). Screen
// rectangles come out in screen pixels, origin bottom left, y up (see engine/ui/rect.h).

#include "engine/math/math.h"
#include "engine/scene/fields.h"
#include "engine/ui/rect.h"

namespace si {

class Canvas : public Component {
public:
    static constexpr const char* kTypeName = "Canvas";

    Vec2 reference_resolution{1920.0f, 1080.0f};
    // 0 scales with the screen's width, 1 with its height; values between blend the two
    // geometrically (0.5 is the square root of the two ratios multiplied).
    float match = 0.5f;
    // Canvases with a higher sort order are drawn later, on top; equal orders keep creation order.
    int sort_order = 0;

    static void describe(TypeBuilder<Canvas>& t);

    // Screen pixels per reference pixel, for the world's current screen size.
    float scale_factor() const;
    // The same for any screen; a reference size that is not positive gives 1.
    static float scale_factor_for(Vec2 screen, Vec2 reference, float match);
    // The whole screen: a canvas always covers it, whatever RectTransform its object carries.
    Rect screen_rect() const;

    void on_enabled() override;
};

}  // namespace si
