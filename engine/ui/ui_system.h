#pragma once
// The UI's part in the frame: pointer and touch presses on buttons (right after the frame's input
// is latched) and the graphics' cross-fades (in the animation step). Created by the first Canvas
// that is enabled, or by the first cross-fade.
//
// What a press hits: the topmost raycast target under the point, in drawing order (later canvases
// by sort order, then depth first, later siblings on top). Raycast targets are active graphics
// with raycast_target set and active, enabled buttons. The press goes to the nearest enabled
// Button at or above that target in the hierarchy (a button's own label counts as the button); if
// there is none, or it is not interactable, the press is swallowed there: a panel above a button
// covers it, and so does a button that is switched off. A click happens when the same pointer or
// finger goes up over the same button it went down on.

#include <map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/world.h"

namespace si {

class Button;
class Graphic;

class UiSystem : public WorldSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}

    void input() override;
    void animate(double dt) override;

    // The button a press at this screen point (pixels, origin bottom left) reaches, or nullptr
    // when the point hits nothing, or something that swallows it.
    Button* button_at(Vec2 screen_point) const;
    // The object of the topmost raycast target under the point, or nullptr.
    const SceneObject* hit_at(Vec2 screen_point) const;

    // Called by Graphic::cross_fade_alpha.
    void track_fade(Graphic& graphic);

private:
    void press(Ref<Button>& slot, Vec2 at);
    void release(Ref<Button>& slot, Vec2 at);
    void refresh_pressed_flags();

    World& world_;
    std::vector<Ref<Graphic>> fading_;
    Ref<Button> pointer_pressed_;
    std::map<int, Ref<Button>> touch_pressed_;  // by finger id
    Ref<Button> hovered_;
    std::vector<Ref<Button>> flagged_;  // buttons whose pressed flag this system set
};

}  // namespace si
