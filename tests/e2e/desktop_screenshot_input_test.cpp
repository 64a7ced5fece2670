// A screenshot run's picture follows from its command and input script alone. Under Xvfb the
// display's pointer rests in the middle of the screen, and the window opening under it sends the
// game a pointer movement at a moment that depends on how busy the machine is: a button in the
// middle must still be drawn as nobody points at it, unless the script points at it.

#include "desktop_shot.h"

namespace si::desktop_shot {
namespace {

// A button over the middle of the screen, 400 x 200 pixels.
const char* kMiddleButtonScene = R"({"name": "MiddleButtonShot", "objects": [
  {"name": "Eye", "tag": "MainCamera", "components": [
     {"type": "Camera", "clear_flags": "SolidColor", "background_color": [0.2, 0.25, 0.3, 1]}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [1280, 720]}], "children": [
    {"name": "Btn_Middle", "components": [{"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
                                           "offset_min": [-200, -100], "offset_max": [200, 100]},
                                          {"type": "Image", "color": "#335577"},
                                          {"type": "Button"}]}]}
]})";

bool warm(Image::Px p) {
    return p.r > 200 && p.g > 140 && p.b < 160;
}

TEST_F(Shot, TheDisplaysPointerDoesNotHoverAButtonInAScreenshotRun) {
    scene(kMiddleButtonScene);
    // Two seconds: long after the window has opened under the display's pointer.
    SHOT_OR_SKIP(unpointed, 2, "unpointed");
    auto point = input("point.json", R"([{"at": 0.5, "pointer": [640, 360]}])");
    SHOT_OR_SKIP(pointed, 2, "pointed", point.string());
    // The button's top edge, where the warm outline of a button under the pointer runs.
    const Box top_edge{440, 256, 840, 261};
    EXPECT_EQ(count_in(*unpointed, top_edge, warm), 0) << "hovered by the display's pointer";
    EXPECT_GT(count_in(*pointed, top_edge, warm), 200) << "the script's pointer hovers it";
}

}  // namespace
}  // namespace si::desktop_shot
