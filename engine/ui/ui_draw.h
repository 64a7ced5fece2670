#pragma once
// A read-only picture of the screen-space UI for a front end to draw, back to front. Rebuilt on
// each call from the scene objects; nothing here draws.

#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace si {

class World;
class SceneObject;

struct UiDrawItem {
    UiDrawKind kind = UiDrawKind::Image;
    Rect rect;                 // screen pixels, origin bottom left
    Color color;               // with the drawn alpha (colour alpha x renderer alpha)
    float fill_amount = 1.0f;  // images
    std::string sprite;        // images; empty for a plain colour
    std::string text;          // texts
    float font_size = 0;       // texts, in screen pixels (scaled with the canvas)
    UiTextAlignment alignment = UiTextAlignment::UpperLeft;
    TextFont font = TextFont::Body;  // texts
    bool is_button = false;          // the image shows a button's state
    ButtonState button_state = ButtonState::Normal;
    const SceneObject* object = nullptr;
};

// Every enabled image and text on an active object under an enabled canvas, in drawing order:
// canvases by sort order, then each hierarchy depth first, later siblings on top.
std::vector<UiDrawItem> collect_ui(World& world);

}  // namespace si
