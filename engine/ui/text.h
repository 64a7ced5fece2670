#pragma once
// A UI text label.

#include <string>

#include "engine/ui/graphic.h"

namespace si {

// Where the text sits in its rectangle.
enum class UiTextAlignment {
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
SI_ENUM_NAMES(UiTextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")

// Which face of the UI theme draws it: the body face for reading, the title face for headings.
enum class TextFont { Body, Title };
SI_ENUM_NAMES(TextFont, "Body", "Title")

class Text : public Graphic {
public:
    static constexpr const char* kTypeName = "Text";

    int font_size = 14;  // reference pixels
    UiTextAlignment alignment = UiTextAlignment::UpperLeft;
    TextFont font = TextFont::Body;

    // Labels let presses through unless told otherwise: a label that fills its parent (the
    // default placement) would otherwise cover every button below it.
    Text() { raycast_target = false; }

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
