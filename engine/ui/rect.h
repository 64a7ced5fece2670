#pragma once
// A rectangle in pixels. Two conventions meet here, and a Rect does not know which one it is in:
//  - the UI components (RectTransform, hit-testing, collect_ui) use screen pixels with the origin
//    at the bottom left and y up, as pointer and touch positions do; (x, y) is the lower-left corner;
//  - the immediate-mode GUI (Gui) uses pixels with the origin at the top left and y down; (x, y) is
//    the upper-left corner.
// Converting either way is the same mirror about the screen's middle: use the helpers below.

#include "engine/math/math.h"

namespace si {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float x_max() const { return x + width; }
    float y_max() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Minimum edges inside, maximum edges outside, so rectangles that share an edge never both
    // contain a point on it. An empty or negative-sized rectangle contains nothing.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    static Rect from_min_max(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Bottom-left screen rectangle -> top-left GUI rectangle, or back (the mirror is its own inverse).
inline Rect flip_rect_y(const Rect& r, float screen_height) {
    return {r.x, screen_height - r.y - r.height, r.width, r.height};
}
inline Rect screen_to_gui(const Rect& screen_rect, float screen_height) {
    return flip_rect_y(screen_rect, screen_height);
}
inline Rect gui_to_screen(const Rect& gui_rect, float screen_height) {
    return flip_rect_y(gui_rect, screen_height);
}
// A point: pointer position (bottom-left) -> GUI position (top-left), or back.
inline Vec2 flip_point_y(Vec2 p, float screen_height) {
    return {p.x, screen_height - p.y};
}

}  // namespace si
