/*
 * Builds the object trees for simulated ads: a full-screen card with a close button and, for a
 * video, a countdown text, or a banner strip pinned to a screen position. Both builders start from
 * a canvas root that is kept across scene loads, hang rectangles, images and labels beneath it,
 * and return that root. Nothing here updates or removes an ad afterwards, so the caller needs the
 * returned root to take it down.
 */
#include "kits/ads/ad_overlay.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace si {

namespace {

constexpr Vec2 kReference{1920.0f, 1080.0f};

// Anchors are fractions of the parent's rectangle and offsets are added to them in canvas units.
// With the default zero offsets the object spans exactly the anchored part, so {0, 0} to {1, 1}
// fills the parent.
SceneObject& ui_object(World& world, std::string name, SceneObject* parent, Vec2 anchor_min, Vec2 anchor_max,
                       Vec2 offset_min = Vec2(0.0f), Vec2 offset_max = Vec2(0.0f)) {
    SceneObject& o = world.create_object(std::move(name), parent);
    auto& rt = o.add_component<RectTransform>();
    rt.anchor_min = anchor_min;
    rt.anchor_max = anchor_max;
    rt.offset_min = offset_min;
    rt.offset_max = offset_max;
    return o;
}

Text& label(SceneObject& o, std::string text, int size, UiTextAlignment alignment, Color color) {
    auto& t = o.add_component<Text>();
    t.font_size = size;
    t.alignment = alignment;
    t.color = color;
    t.set_text(std::move(text));
    return t;
}

SceneObject& canvas_root(World& world, std::string name, int sort_order) {
    SceneObject& root = world.create_object(std::move(name));
    auto& canvas = root.add_component<Canvas>();
    canvas.reference_resolution = kReference;
    canvas.sort_order = sort_order;
    world.keep_across_loads(root);
    return root;
}

}  // namespace

SceneObject& make_ad_card(World& world, const std::string& title, bool video, std::function<void()> on_close,
                          Ref<Text>* countdown) {
    SceneObject& root = canvas_root(world, "AdOverlay", kAdOverlaySortOrder);
    SceneObject& backdrop = ui_object(world, "Backdrop", &root, {0, 0}, {1, 1});
    backdrop.add_component<Image>().color = Color{0.0f, 0.0f, 0.0f, 0.75f};

    // Covers 60% of the width and 70% of the height, which is 1152 by 756 at the reference
    // resolution.
    SceneObject& card = ui_object(world, "Card", &root, {0.2f, 0.15f}, {0.8f, 0.85f});
    card.add_component<Image>().color = Color{0.93f, 0.93f, 0.9f, 1.0f};
    SceneObject& heading = ui_object(world, "Title", &card, {0.05f, 0.6f}, {0.95f, 0.9f});
    label(heading, title, 56, UiTextAlignment::MiddleCenter, Color{0.1f, 0.1f, 0.1f, 1.0f});
    if (video) {
        SceneObject& count = ui_object(world, "Countdown", &card, {0.05f, 0.2f}, {0.95f, 0.5f});
        Text& t = label(count, "", 48, UiTextAlignment::MiddleCenter, Color{0.2f, 0.2f, 0.2f, 1.0f});
        // Hands back the text so that the caller can write the remaining time into it; it starts
        // empty. A card that is not a video leaves *countdown untouched.
        if (countdown) countdown->reset(&t);
    }

    // Both anchors are the card's top right corner, so the offsets alone set the size: a 100 by
    // 100 square, 10 units in from each edge.
    SceneObject& close = ui_object(world, "Close", &card, {1, 1}, {1, 1}, {-110, -110}, {-10, -10});
    close.add_component<Image>().color = Color{0.25f, 0.25f, 0.25f, 1.0f};
    auto& button = close.add_component<Button>();
    button.add_listener(std::move(on_close));
    SceneObject& x = ui_object(world, "Label", &close, {0, 0}, {1, 1});
    label(x, "X", 56, UiTextAlignment::MiddleCenter, Color::white);
    return root;
}

SceneObject& make_banner_strip(World& world, request_network::AdSize size,
                               request_network::AdPosition position) {
    using request_network::AdPosition;
    // Indexed by the value of AdPosition, so the order must match the enum's.
    static constexpr const char* kNames[] = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                             "BottomLeft", "BottomRight", "Center"};
    SceneObject& root =
        canvas_root(world, std::string("AdBanner_") + kNames[int(position)], kAdBannerSortOrder);
    // Reference pixels at 1080 lines: the standard strip and the medium rectangle, scaled up
    // from their density-independent sizes.
    Vec2 extent = size == request_network::AdSize::Banner ? Vec2(960.0f, 150.0f) : Vec2(600.0f, 500.0f);
    // Center keeps this value; its case below changes nothing.
    Vec2 anchor{0.5f, 0.5f};
    switch (position) {
        case AdPosition::Top:
            anchor = {0.5f, 1.0f};
            break;
        case AdPosition::Bottom:
            anchor = {0.5f, 0.0f};
            break;
        case AdPosition::TopLeft:
            anchor = {0.0f, 1.0f};
            break;
        case AdPosition::TopRight:
            anchor = {1.0f, 1.0f};
            break;
        case AdPosition::BottomLeft:
            anchor = {0.0f, 0.0f};
            break;
        case AdPosition::BottomRight:
            anchor = {1.0f, 0.0f};
            break;
        case AdPosition::Center:
            break;
    }
    // The strip sits inside the screen at its anchor corner or edge.
    Vec2 lower = -extent * anchor;
    // For a standard strip at TopRight the offsets run from (-960, -150) to (0, 0); at Top they
    // run from (-480, -150) to (480, 0), centred and flush with the edge.
    SceneObject& strip = ui_object(world, "Strip", &root, anchor, anchor, lower, lower + extent);
    strip.add_component<Image>().color = Color{0.95f, 0.8f, 0.2f, 1.0f};
    SceneObject& text = ui_object(world, "Label", &strip, {0, 0}, {1, 1});
    label(text, "Advertisement", 40, UiTextAlignment::MiddleCenter, Color{0.1f, 0.1f, 0.1f, 1.0f});
    return root;
}

}  // namespace si
