/*
 * Checks how UI rectangles get from anchors and offsets to screen pixels, and in what order
 * collect_ui hands graphics to a front end. The canvas turns the screen size into a scale factor,
 * and screen_rect applies it while working through the chain of parents, with y counted from the
 * bottom. Tables of cases cover the factor, the rectangles at scale 1 and 0.5, and resizing about
 * a pivot. The last test brings these together in a scene with two canvases and checks the
 * resulting draw items.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_types.h"

namespace si {
namespace {

// Compares field by field with a tolerance, because scaled float sums need not hit the whole
// numbers exactly; where names the case in a failure.
void expect_rect(const Rect& got, const Rect& want, const std::string& where) {
    constexpr float kTol = 1e-3f;
    EXPECT_NEAR(got.x, want.x, kTol) << where;
    EXPECT_NEAR(got.y, want.y, kTol) << where;
    EXPECT_NEAR(got.width, want.width, kTol) << where;
    EXPECT_NEAR(got.height, want.height, kTol) << where;
}

// ----- scale factor -----

struct ScaleCase {
    Vec2 screen;
    Vec2 reference;
    // 0 follows the width ratio, 1 the height ratio, and values between blend the two.
    float match;
    float want;
};

TEST(UiCanvas, ScaleFactorBlendsWidthAndHeightRatiosGeometrically) {
    // The factor is (width ratio)^(1 - match) x (height ratio)^match. With ratios 2/3 and 1 and
    // match 0.25 that is (2/3)^0.75 = 0.7378. A plain average would differ: at match 0.5 it gives
    // 0.8333 instead of 0.8165.
    const ScaleCase cases[] = {
        {{1920, 1080}, {1920, 1080}, 0.5f, 1.0f},
        {{3840, 2160}, {1920, 1080}, 0.5f, 2.0f},
        {{960, 540}, {1920, 1080}, 0.0f, 0.5f},
        // Width ratio 2/3, height ratio 1.
        {{1280, 1080}, {1920, 1080}, 0.0f, 2.0f / 3.0f},
        {{1280, 1080}, {1920, 1080}, 1.0f, 1.0f},
        {{1280, 1080}, {1920, 1080}, 0.5f, 0.8164966f},   // sqrt(2/3)
        {{1280, 1080}, {1920, 1080}, 0.25f, 0.7377879f},  // (2/3)^0.75
        // Out-of-range match is clamped; a reference size that is not positive draws at scale 1.
        {{1280, 1080}, {1920, 1080}, 3.0f, 1.0f},
        {{1280, 720}, {0, 1080}, 0.5f, 1.0f},
    };
    for (const ScaleCase& c : cases)
        EXPECT_NEAR(Canvas::scale_factor_for(c.screen, c.reference, c.match), c.want, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;

    // A canvas reads the world's screen size each time.
    World w;
    // Left at its defaults, a canvas has factor 1 at 1920x1080; the numbers here and in the
    // rectangle table depend on that.
    Canvas& canvas = w.create_object("Canvas").add_component<Canvas>();
    w.input().set_screen_size(3840, 2160);
    EXPECT_FLOAT_EQ(canvas.scale_factor(), 2.0f);
    w.input().set_screen_size(960, 540);
    EXPECT_FLOAT_EQ(canvas.scale_factor(), 0.5f);
}

// Scene data with such a size is refused at load (the scene loader's tests); a canvas set up in
// code with one still draws, at scale 1.
TEST(UiCanvas, ABadReferenceResolutionDrawsAtScaleOne) {
    World w;
    auto& canvas = w.create_object("Hud").add_component<Canvas>();
    // One bad axis discards both: the height ratio alone would be 2160 / 1080 = 2, yet the factor
    // is 1.
    canvas.reference_resolution = {0, 1080};
    w.input().set_screen_size(3840, 2160);
    EXPECT_FLOAT_EQ(canvas.scale_factor(), 1.0f);
}

// ----- rectangles -----

// The layout fields of a RectTransform (components themselves cannot be copied around).
struct Layout {
    // Anchors are fractions of the parent's rect, offsets are added to them in canvas units, and
    // the pivot is a fraction of the rect itself. The defaults stretch over the whole parent.
    Vec2 anchor_min{0, 0}, anchor_max{1, 1}, offset_min{0, 0}, offset_max{0, 0}, pivot{0.5f, 0.5f};
};

// Fills Layout by position, so reordering its members would silently swap values of the same type.
Layout rt(Vec2 amin, Vec2 amax, Vec2 omin, Vec2 omax, Vec2 pivot = {0.5f, 0.5f}) {
    return {amin, amax, omin, omax, pivot};
}

// Reuses a RectTransform the object already has and adds one only when there is none.
RectTransform& place(SceneObject& o, const Layout& l) {
    auto* r = o.get_component<RectTransform>();
    if (!r) r = &o.add_component<RectTransform>();
    r->anchor_min = l.anchor_min;
    r->anchor_max = l.anchor_max;
    r->offset_min = l.offset_min;
    r->offset_max = l.offset_max;
    r->pivot = l.pivot;
    return *r;
}

struct Node {
    std::optional<Layout> layout;  // nullopt: an object without a RectTransform
    // Goes to the object's transform, so it can be set on a node without a layout too.
    Vec3 scale{1, 1, 1};
};

struct RectCase {
    const char* name;
    std::vector<Node> chain;  // below the canvas, outermost first; the last one is measured
    Rect at_1920x1080;        // scale 1
    Rect at_960x540;          // scale 0.5
};

// Each corner is the parent's origin + anchor x parent size + offset, in canvas units, and the
// result is multiplied by the scale factor. In ChildInsideAPanel the panel is 800 x 600 at (560,
// 240). The child runs from x 560 + 10 = 570 to 560 + 400 - 10 = 950, which is 380 wide, and from
// y 250 to 830, which is 580 tall. At scale 0.5 all four numbers halve.
TEST(UiRectTransform, ScreenRectFollowsAnchorsOffsetsParentsAndScaleAtTwoScreenSizes) {
    // In the scale cases the pivot point stays put. The plain 100 x 100 rect starts at (910, 490).
    // Doubled about its centre (960, 540) it starts at (860, 440); with pivot (0, 0) the start
    // stays at (910, 490) and only the size changes, to 200 x 50. A child inherits the parent's
    // scale: 10 x 10 becomes 20 x 20.
    const RectCase cases[] = {
        {"DefaultFillsTheCanvas", {{Layout{}}}, {0, 0, 1920, 1080}, {0, 0, 960, 540}},
        {"CentredFixedSize",
         {{rt({0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -50}, {100, 50})}},
         {860, 490, 200, 100},
         {430, 245, 100, 50}},
        {"TopRightCornerWithMargin",
         {{rt({1, 1}, {1, 1}, {-110, -60}, {-10, -10})}},
         {1810, 1020, 100, 50},
         {905, 510, 50, 25}},
        {"BottomStripStretchedAcross",
         {{rt({0, 0}, {1, 0}, {20, 0}, {-20, 80})}},
         {20, 0, 1880, 80},
         {10, 0, 940, 40}},
        {"ChildInsideAPanel",
         {{rt({0.5f, 0.5f}, {0.5f, 0.5f}, {-400, -300}, {400, 300})},
          {rt({0, 0}, {0.5f, 1}, {10, 10}, {-10, -10})}},
         {570, 250, 380, 580},
         {285, 125, 190, 290}},
        {"PlainObjectBetweenPassesTheParentOn",
         {{rt({0.5f, 0.5f}, {0.5f, 0.5f}, {-400, -300}, {400, 300})},
          {std::nullopt},
          {rt({0, 0}, {0, 0}, {0, 0}, {100, 100})}},
         {560, 240, 100, 100},
         {280, 120, 50, 50}},
        {"ScaleGrowsAboutThePivot",
         {{rt({0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -50}, {50, 50}), {2, 2, 1}}},
         {860, 440, 200, 200},
         {430, 220, 100, 100}},
        {"ScaleAboutACornerPivot",
         {{rt({0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -50}, {50, 50}, {0, 0}), {2, 0.5f, 1}}},
         {910, 490, 200, 50},
         {455, 245, 100, 25}},
        {"ChildOfAScaledParentIsScaledToo",
         {{rt({0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -50}, {50, 50}), {2, 2, 1}},
          {rt({0, 0}, {0, 0}, {0, 0}, {10, 10})}},
         {860, 440, 20, 20},
         {430, 220, 10, 10}},
    };
    for (const RectCase& c : cases) {
        World w;
        auto& canvas = w.create_object("Canvas");
        canvas.add_component<Canvas>();
        SceneObject* parent = &canvas;
        for (const Node& n : c.chain) {
            auto& o = w.create_object("N", parent);
            o.transform().set_local_scale(n.scale);
            // A node without a layout stays a plain object, and its child is laid out against the
            // nearest rect further up.
            if (n.layout) place(o, *n.layout);
            parent = &o;
        }
        RectTransform* leaf = parent->get_component<RectTransform>();
        ASSERT_NE(leaf, nullptr) << c.name;
        // The same leaf is measured at both sizes with no frame stepped between, so screen_rect
        // has to follow the current screen size.
        w.input().set_screen_size(1920, 1080);
        expect_rect(leaf->screen_rect(), c.at_1920x1080, std::string(c.name) + " at 1920x1080");
        w.input().set_screen_size(960, 540);
        expect_rect(leaf->screen_rect(), c.at_960x540, std::string(c.name) + " at 960x540");
    }
}

TEST(UiRectTransform, WithoutACanvasTheScreenIsTheParentAtScaleOne) {
    World w;
    w.input().set_screen_size(960, 540);
    // Anchored to the bottom right: x runs from 960 - 100 = 860 to 960. The offsets stay unscaled,
    // although a default canvas would halve them on this screen.
    auto& r = place(w.create_object("Loose"), rt({1, 0}, {1, 0}, {-100, 0}, {0, 50}));
    expect_rect(r.screen_rect(), {860, 0, 100, 50}, "no canvas");
}

struct ResizeCase {
    Vec2 pivot;
    Vec2 want_min;
    Vec2 want_max;
};

TEST(UiRectTransform, SettingSizeOrPositionKeepsThePivotWhereItBelongs) {
    // The width grows by 100 and the pivot decides where it goes: at 0.5, 50 to each side (-100 to
    // 100); at 0, all to the right (-50 to 150); at 1, all to the left (-150 to 50). The height
    // stays 100.
    const ResizeCase cases[] = {
        {{0.5f, 0.5f}, {-100, -50}, {100, 50}},
        {{0, 0}, {-50, -50}, {150, 50}},
        {{1, 1}, {-150, -50}, {50, 50}},
    };
    for (const ResizeCase& c : cases) {
        World w;
        RectTransform& r =
            place(w.create_object("R"), rt({0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -50}, {50, 50}, c.pivot));
        // Taken before the resize, which must leave the pivot's position relative to the anchor
        // unchanged.
        Vec2 at = r.anchored_position();
        r.set_size_delta({200, 100});
        EXPECT_EQ(r.offset_min, c.want_min) << c.pivot.x;
        EXPECT_EQ(r.offset_max, c.want_max) << c.pivot.x;
        EXPECT_EQ(r.anchored_position(), at);
        EXPECT_EQ(r.size_delta(), Vec2(200, 100));
        // A move shifts both offsets by the same amount, which is why the size survives it.
        r.set_anchored_position(at + Vec2(10, -5));
        EXPECT_EQ(r.offset_min, c.want_min + Vec2(10, -5));
        EXPECT_EQ(r.size_delta(), Vec2(200, 100));
    }
}

TEST(UiRect, ContainsHasInclusiveMinimumAndExclusiveMaximumAndFlipsBetweenOrigins) {
    Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_TRUE(r.contains({39.9f, 59.9f}));
    EXPECT_FALSE(r.contains({40, 30}));
    EXPECT_FALSE(r.contains({20, 60}));
    EXPECT_FALSE(r.contains({9.9f, 30}));
    // With a negative width no x is both at least 0 and below -5, so such a rect contains nothing.
    EXPECT_FALSE((Rect{0, 0, -5, 5}).contains({-1, 1}));

    // On a 100 px tall screen, a GUI rect 10 px below the top edge, 30 tall, sits 60..90 up.
    Rect gui{5, 10, 20, 30};
    // Flipping a rect takes its height into account: y = 100 - 10 - 30 = 60. A point flip is just
    // 100 - y.
    Rect screen = gui_to_screen(gui, 100);
    EXPECT_EQ(screen, (Rect{5, 60, 20, 30}));
    EXPECT_EQ(screen_to_gui(screen, 100), gui);
    // A point inside one is inside the other after the same flip.
    Vec2 p{10, 85};
    EXPECT_TRUE(screen.contains(p));
    EXPECT_TRUE(gui.contains(flip_point_y(p, 100)));
}

// ----- what a front end draws -----

TEST(UiCollect, ItemsComeInCanvasSortOrderThenHierarchyOrderWithDrawnAlphaAndScaledFonts) {
    register_ui_types();
    World w;
    w.input().set_screen_size(960, 540);  // scale 0.5

    // Created first but sorted above the HUD.
    auto& popup = w.create_object("Popup");
    // The HUD keeps the default sort order, which must be below 5 for the order expected further
    // down.
    popup.add_component<Canvas>().sort_order = 5;
    auto& cover = w.create_object("Cover", &popup);
    cover.add_component<Image>().color = Color{0, 0, 0, 0.5f};
    cover.get_component<Image>()->set_drawn_alpha(0.5f);

    auto& hud = w.create_object("Hud");
    hud.add_component<Canvas>();
    auto& panel = w.create_object("Panel", &hud);
    panel.add_component<Image>().sprite = "panel";
    auto& btn = w.create_object("Btn", &panel);
    place(btn, rt({0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -50}, {100, 50}));
    btn.add_component<Image>().set_fill_amount(1.7f);
    // A Button adds no draw item of its own; it marks the item of the image on the same object.
    btn.add_component<Button>().interactable = false;
    auto& caption = w.create_object("Caption", &btn);
    auto& text = caption.add_component<Text>();
    text.set_text("Start");
    text.font_size = 40;
    auto& hidden = w.create_object("Hidden", &panel);
    hidden.add_component<Image>();
    // An inactive object and, below, a disabled component on an active one: neither may yield an
    // item.
    hidden.set_active(false);
    auto& off = w.create_object("Off", &panel);
    off.add_component<Image>().set_enabled(false);
    auto& late = w.create_object("Late", &hud);  // a later sibling of Panel: above all of it
    late.add_component<Text>();

    std::vector<UiDrawItem> items = collect_ui(w);
    std::vector<std::string> names;
    for (auto& i : items) names.push_back(i.object->name());
    // Within a canvas a parent comes before its children and a whole subtree before the next
    // sibling, so later items belong on top of earlier ones.
    EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Btn", "Caption", "Late", "Cover"}));
    // Stops the test here on a mismatch, since the lines below index up to items[4].
    ASSERT_EQ(items.size(), 5u);

    EXPECT_EQ(items[0].sprite, "panel");
    EXPECT_EQ(items[0].kind, UiDrawKind::Image);
    EXPECT_FALSE(items[0].is_button);
    // Panel fills the canvas, so Btn is centred at (860, 490) with size 200 x 100, then halved.
    expect_rect(items[1].rect, {430, 245, 100, 50}, "button");
    EXPECT_FLOAT_EQ(items[1].fill_amount, 1.0f);
    EXPECT_TRUE(items[1].is_button);
    EXPECT_EQ(items[1].button_state, ButtonState::Disabled);
    EXPECT_EQ(items[2].kind, UiDrawKind::Text);
    EXPECT_EQ(items[2].text, "Start");
    EXPECT_FLOAT_EQ(items[2].font_size, 20.0f);
    expect_rect(items[2].rect, {430, 245, 100, 50}, "caption fills its button");
    EXPECT_FLOAT_EQ(items[4].color.a, 0.25f);  // colour alpha 0.5 x renderer alpha 0.5
}

}  // namespace
}  // namespace si
