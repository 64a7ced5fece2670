/*
 * Builds the look of panels, buttons and icons from plain ImGui shapes, without textures. A caller
 * asks role_of what an image is, then calls draw_panel or draw_button; the latter takes its fill
 * from button_fill. Both lay the shadow first, since ImGui paints in call order, and edges and
 * highlights last. No state is kept between calls: sizes come from the constants times unit, and
 * colours stay floating point until to_imgui packs them.
 */
#include "app/desktop/ui_theme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/scene_object.h"

namespace si::desktop::theme {

namespace {

// Reference sizes, in pixels of a 1080-line screen.
constexpr float kPanelRadius = 22, kButtonRadius = 14;
// Spread is how far the shadow reaches past the shape on each side; drop is how far it is shifted
// down.
constexpr float kPanelShadowSpread = 26, kPanelShadowDrop = 10;
constexpr float kButtonShadowSpread = 10, kButtonShadowDrop = 6, kButtonLip = 4;
constexpr float kShadowAlpha = 0.42f;
constexpr int kShadowLayers = 8;
// The warm outline of a button under the pointer: the lamp light of the dusk palette.
constexpr Color kHoverGlow{1.0f, 0.78f, 0.44f, 0.85f};

// Moves one corner. Opposite signs for the two corners enlarge a rectangle; the same offset for
// both shifts it.
ImVec2 grow(ImVec2 p, float dx, float dy) {
    return {p.x + dx, p.y + dy};
}

// The weights add up to 1, so a grey keeps its own value and white gives 1.
float luminance(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Stacked rounded rectangles, each a little larger and fainter: a soft shadow without a blur pass.
void draw_shadow(ImDrawList& list, ImVec2 a, ImVec2 b, float radius, float spread, float drop, float alpha) {
    if (alpha <= 0 || spread <= 0) return;
    // Goes from the outermost layer inwards. At i = 8 the alpha is 0, so the shadow fades out to
    // nothing at its full spread; at i = 1 it is 7/32 of alpha. Added up, the layers come to 0.875
    // of alpha before blending. The radius grows along with the rectangle, which keeps the corners
    // concentric.
    for (int i = kShadowLayers; i >= 1; --i) {
        const float t = float(i) / kShadowLayers;
        const float out = spread * t;
        const float layer = alpha * (1 - t) * 2.0f / kShadowLayers;
        list.AddRectFilled(grow(a, -out, -out + drop), grow(b, out, out + drop),
                           to_imgui({0, 0, 0.02f, layer}), radius + out);
    }
}

}  // namespace

ImU32 to_imgui(Color c) {
    // Clamping comes first because a channel above 255 would spill into its neighbour's bits in
    // the packed colour. 0.5 becomes 128.
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// The order of the tests matters: a sprite or a partial fill rules out a themed shape, even for a
// button, and a button with children is still a Button, not a Panel.
Role role_of(const UiDrawItem& item, Vec2 screen) {
    if (item.kind != UiDrawKind::Image || item.fill_amount < 1.0f || !item.sprite.empty()) return Role::Plain;
    if (item.is_button) return Role::Button;
    // Allows 2% of slack: on a 1920 by 1080 screen, an image of 1882 by 1059 already counts as
    // full-screen.
    const bool fills_screen = item.rect.width >= screen.x * 0.98f && item.rect.height >= screen.y * 0.98f;
    if (fills_screen || !item.object || item.object->children().empty()) return Role::Plain;
    return Role::Panel;
}

Color button_fill(Color c, ButtonState state) {
    switch (state) {
        case ButtonState::Normal:
            return c;
        case ButtonState::Highlighted:
            // Each channel goes 22% of the way to white, so 0.5 becomes 0.61 and nothing in range
            // passes 1.
            return {c.r + (1 - c.r) * 0.22f, c.g + (1 - c.g) * 0.22f, c.b + (1 - c.b) * 0.22f, c.a};
        case ButtonState::Pressed:
            return {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a};
        case ButtonState::Disabled: {
            // Greyed towards its own brightness, and faded.
            const float grey = luminance(c);
            // Pure red has a grey of 0.3: its red channel ends at 0.3825 and the other two at
            // 0.1575.
            auto mix = [&](float v) { return (v + (grey - v) * 0.7f) * 0.75f; };
            return {mix(c.r), mix(c.g), mix(c.b), c.a * 0.5f};
        }
    }
    return c;
}

void draw_panel(ImDrawList& list, ImVec2 a, ImVec2 b, Color fill, float unit) {
    // Capped at half the shorter side, so the corners never overlap: at unit 1, a panel 30 points
    // high gets 15 instead of 22.
    const float radius = std::min(kPanelRadius * unit, std::min(b.x - a.x, b.y - a.y) * 0.5f);
    // Shadow and rim both scale with the fill's alpha, so a fading panel takes them along.
    draw_shadow(list, a, b, radius, kPanelShadowSpread * unit, kPanelShadowDrop * unit,
                kShadowAlpha * fill.a);
    list.AddRectFilled(a, b, to_imgui(fill), radius);
    list.AddRect(a, b, to_imgui({1, 1, 1, 0.09f * fill.a}), radius, 0, std::max(1.0f, 1.5f * unit));
}

void draw_button(ImDrawList& list, ImVec2 a, ImVec2 b, Color base, ButtonState state, float unit) {
    const Color fill = button_fill(base, state);
    const float radius = std::min(kButtonRadius * unit, std::min(b.x - a.x, b.y - a.y) * 0.5f);
    if (state != ButtonState::Disabled) {
        // Held down, the button sits on the page: its shadow all but goes.
        const float lift = state == ButtonState::Pressed ? 0.25f : 1.0f;
        draw_shadow(list, a, b, radius, kButtonShadowSpread * unit * lift, kButtonShadowDrop * unit * lift,
                    kShadowAlpha * fill.a);
    }
    if (state != ButtonState::Pressed && state != ButtonState::Disabled) {
        // A raised face: a darker lip shows under the bottom edge, a fine light line along the top.
        const float lip = kButtonLip * unit;
        // The lip is the whole face shifted down and painted first; the face then covers all but
        // the strip below its bottom edge.
        list.AddRectFilled(grow(a, 0, lip), grow(b, 0, lip),
                           to_imgui({fill.r * 0.55f, fill.g * 0.55f, fill.b * 0.55f, fill.a}), radius);
        list.AddRectFilled(a, b, to_imgui(fill), radius);
        list.AddLine(ImVec2(a.x + radius, a.y + 1.0f * unit), ImVec2(b.x - radius, a.y + 1.0f * unit),
                     to_imgui({1, 1, 1, 0.22f * fill.a}), std::max(1.0f, 1.5f * unit));
    } else {
        list.AddRectFilled(a, b, to_imgui(fill), radius);
    }
    // The outline lies 1.5 units outside the face, with its radius enlarged by as much so that it
    // follows the corners.
    if (state == ButtonState::Highlighted)
        list.AddRect(grow(a, -1.5f * unit, -1.5f * unit), grow(b, 1.5f * unit, 1.5f * unit),
                     to_imgui({kHoverGlow.r, kHoverGlow.g, kHoverGlow.b, kHoverGlow.a * fill.a}),
                     radius + 1.5f * unit, 0, std::max(1.5f, 3.0f * unit));
}

bool is_icon(std::string_view sprite) {
    // substr shortens its count at the end of the string, so names under five characters, even
    // empty ones, simply compare unequal.
    return sprite.substr(0, 5) == "icon:";
}

// Call it only for names that pass is_icon: substr(5) throws on a shorter string.
bool draw_icon(ImDrawList& list, std::string_view sprite, ImVec2 a, ImVec2 b, Color color) {
    const std::string_view name = sprite.substr(5);
    // The icon keeps its square shape in the middle of its rectangle.
    const float side = std::min(b.x - a.x, b.y - a.y);
    const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    // y grows downwards: with side 40, at(0.24, -0.32) lies 9.6 points right of the centre and
    // 12.8 above it.
    auto at = [&](float x, float y) { return ImVec2(c.x + x * side, c.y + y * side); };  // -0.5 .. 0.5
    const ImU32 col = to_imgui(color);
    const float stroke = std::max(1.5f, side * 0.09f);
    auto speaker = [&] {
        const ImVec2 body[] = {at(-0.40f, -0.12f), at(-0.22f, -0.12f), at(-0.02f, -0.32f),
                               at(-0.02f, 0.32f),  at(-0.22f, 0.12f),  at(-0.40f, 0.12f)};
        list.AddConvexPolyFilled(body, 6, col);
    };
    if (name == "pause") {
        const float r = side * 0.04f;
        list.AddRectFilled(at(-0.24f, -0.32f), at(-0.07f, 0.32f), col, r);
        list.AddRectFilled(at(0.07f, -0.32f), at(0.24f, 0.32f), col, r);
    } else if (name == "sound") {
        speaker();
        constexpr float pi = std::numbers::pi_v<float>;
        // Two sound waves opening to the right, a quarter circle each. PathStroke also clears the
        // path, so the second arc does not join the first.
        for (float radius : {0.16f, 0.30f}) {
            list.PathArcTo(at(0.0f, 0.0f), radius * side, -pi / 4, pi / 4, 16);
            list.PathStroke(col, 0, stroke);
        }
    } else if (name == "sound_off") {
        speaker();
        list.AddLine(at(0.10f, -0.14f), at(0.38f, 0.14f), col, stroke);
        list.AddLine(at(0.10f, 0.14f), at(0.38f, -0.14f), col, stroke);
    } else if (name == "back") {
        const ImVec2 head[] = {at(-0.38f, 0.0f), at(-0.06f, -0.30f), at(-0.06f, 0.30f)};
        list.AddConvexPolyFilled(head, 3, col);
        // The shaft starts a little inside the arrowhead, which leaves no gap between them.
        list.AddRectFilled(at(-0.10f, -0.09f), at(0.36f, 0.09f), col, side * 0.03f);
    } else {
        // Reached before anything is added to the list, so the caller can draw its own fallback.
        return false;
    }
    return true;
}

}  // namespace si::desktop::theme
