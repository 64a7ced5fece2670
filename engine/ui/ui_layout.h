#pragma once
// Internal to engine/ui: where UI objects land on screen, and the order they are drawn in.
// Hit-testing and collect_ui walk the same order, so what is drawn on top is what a press hits.

#include <cmath>
#include <functional>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/rect.h"

namespace si {

class Canvas;
class SceneObject;
class World;

// An object's own rectangle in its local space, and the map from that space to the screen
// (screen = local * scale + offset), which carries the transform scales of it and its parents.
struct UiPlacement {
    Rect local;
    Vec2 scale{1.0f, 1.0f};
    Vec2 offset{0.0f, 0.0f};
    float canvas_scale = 1.0f;  // screen pixels per reference pixel

    Rect screen() const;
    // The size a font of `size` reference pixels is drawn at.
    float font_pixels(float size) const { return size * canvas_scale * std::abs(scale.y); }
};

// The whole screen, for a canvas object.
UiPlacement canvas_placement(const Canvas& canvas);
// A child placed in its parent's placement (its RectTransform, if any, and its transform scale).
UiPlacement child_placement(const UiPlacement& parent, const SceneObject& child);
// Any object, working up to the outermost Canvas above it (or the screen when there is none).
UiPlacement placement_of(const SceneObject& object);

// The root canvases that draw (active, enabled, no Canvas above them), back to front.
std::vector<const Canvas*> canvases_in_draw_order(const World& world);

// Every active object under the drawing canvases, back to front: canvases in sort order, then
// each hierarchy depth first with a parent before its children and later siblings after earlier
// ones. The canvas objects themselves are visited first in their own hierarchy.
void walk_ui(const World& world, const std::function<void(const SceneObject&, const UiPlacement&)>& visit);

}  // namespace si
