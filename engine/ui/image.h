#pragma once
// A UI picture: a sprite (or a plain colour) drawn in the object's rectangle.

#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace si {

class Image : public Graphic {
public:
    static constexpr const char* kTypeName = "Image";

    // The name of a sprite in assets/sprites/ (without folder); empty draws a plain colour.
    std::string sprite;

    static void describe(TypeBuilder<Image>& t);
    UiDrawKind draw_kind() const override { return UiDrawKind::Image; }

    bool shows(std::string_view sprite_name) const { return sprite == sprite_name; }

    // How much of the image is drawn, 0 to 1 (a health bar). Values outside are clamped; NaN reads 0.
    // A change shows in the trace as a "fill" event.
    float fill_amount() const { return clamped(fill_amount_); }
    void set_fill_amount(float amount);

private:
    static float clamped(float f) { return f >= 0.0f ? (f <= 1.0f ? f : 1.0f) : 0.0f; }
    float fill_amount_ = 1.0f;
};

}  // namespace si
