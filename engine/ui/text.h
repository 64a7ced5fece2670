#pragma once
// A UI text label.

#include <string>

#include "engine/ui/graphic.h"

namespace si {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
SI_ENUM_NAMES(TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight")

class Text : public Graphic {
public:
    static constexpr const char* kTypeName = "Text";

    int font_size = 14;  // reference pixels
    TextAlignment alignment = TextAlignment::UpperLeft;

    static void describe(TypeBuilder<Text>& t);
    UiDrawKind draw_kind() const override { return UiDrawKind::Text; }

    const std::string& text() const { return text_; }
    // A change is written to the trace as a "text" event with the object's path and the new
    // value; setting the same text again writes nothing. Scene data sets the first text quietly.
    void set_text(std::string value);

private:
    std::string text_;
};

}  // namespace si
