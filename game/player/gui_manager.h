#pragma once
// Draws the mini-map camera's picture into the top-right corner of the screen, in the
// immediate-mode GUI pass: x 0.8 W, y 0.05 H, 0.18 W wide and 0.28 H high (GUI pixels, origin top
// left), on repaint events only.

#include "engine/render/material.h"
#include "engine/scene/fields.h"
#include "engine/ui/rect.h"

namespace si {
class RenderTexture;
}

namespace game {

class GUIManager : public si::Component {
public:
    static constexpr const char* kTypeName = "GUIManager";

    si::RenderTexture* MiniMapTexture = nullptr;  // the mini-map camera's target texture
    si::MaterialRef MiniMapMaterial;
    float offset = 10;  // kept with the level data; nothing reads it

    static void describe(si::TypeBuilder<GUIManager>& t);
    void on_gui() override;

    // The mini-map's rectangle on a screen of that size.
    static si::Rect mini_map_rect(float screen_width, float screen_height);
};

}  // namespace game
