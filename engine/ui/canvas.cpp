/*
 * Turns canvases and RectTransforms into screen placements. canvas_placement starts from the whole
 * screen, and child_placement is then applied once for each object on the way down. placement_of
 * climbs the parents to place a single object, while walk_ui descends from the outermost canvases
 * in draw order; both share these steps, so they agree on an object they both reach. Nothing is
 * cached here, so a new screen size counts from the next call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"

namespace si {

// ----- Canvas -----

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("reference_resolution", &Canvas::reference_resolution, above(0))
        .about("the screen size, in pixels, the UI is laid out for");
    t.field("match", &Canvas::match, between(0, 1))
        .about("0 scales with the screen's width, 1 with its height, between blends");
    t.field("sort_order", &Canvas::sort_order).about("higher canvases draw over lower ones");
}

float Canvas::scale_factor_for(Vec2 screen, Vec2 reference, float match) {
    // Written as a negated "all positive" so that NaN, which fails every comparison, also ends
    // here. It keeps zero and negative ratios out of the logarithms below.
    if (!(reference.x > 0 && reference.y > 0 && screen.x > 0 && screen.y > 0)) return 1.0f;
    float m = std::isnan(match) ? 0.5f : clamp01(match);
    // Blending in log space keeps a 2x wider screen and a 2x taller one symmetric around match 0.5.
    float lw = std::log2(screen.x / reference.x);
    float lh = std::log2(screen.y / reference.y);
    // Screen 3840x1080 against 1920x1080 gives lw = 1 and lh = 0: match 0 yields 2, match 1 yields
    // 1, and 0.5 yields exp2(0.5), about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scale_factor() const {
    Input& in = world().input();
    return scale_factor_for(Vec2(float(in.screen_width()), float(in.screen_height())), reference_resolution,
                            match);
}

Rect Canvas::screen_rect() const {
    Input& in = world().input();
    return {0.0f, 0.0f, float(in.screen_width()), float(in.screen_height())};
}

void Canvas::on_enabled() {
    // Pointer and touch handling runs only once a canvas exists.
    world().system<UiSystem>();
}

// ----- placement -----

Rect UiPlacement::screen() const {
    Vec2 a = local.min() * scale + offset;
    Vec2 b = local.max() * scale + offset;
    return Rect::from_min_max(glm::min(a, b), glm::max(a, b));  // a negative scale mirrors
}

UiPlacement canvas_placement(const Canvas& canvas) {
    UiPlacement p;
    p.local = canvas.screen_rect();
    // Kept apart from the placement's own scale: the local rectangle is already in screen pixels,
    // so this factor is applied to offsets only.
    p.canvas_scale = canvas.scale_factor();
    return p;
}

UiPlacement child_placement(const UiPlacement& parent, const SceneObject& child) {
    const RectTransform* rt = child.get_component<RectTransform>();
    // Without a RectTransform the object shares its parent's rectangle, and its own local scale is
    // ignored.
    if (!rt) return parent;
    UiPlacement p = parent;
    const Rect& in = parent.local;
    // Anchors are fractions of a size already in pixels, so only the offsets need canvas_scale.
    // With a parent from 0 to 3840, anchor 0.5, offset -100 and scale 2, the edge lies at 1920 -
    // 200 = 1720.
    Vec2 lo = in.min() + in.size() * rt->anchor_min + rt->offset_min * parent.canvas_scale;
    Vec2 hi = in.min() + in.size() * rt->anchor_max + rt->offset_max * parent.canvas_scale;
    p.local = Rect::from_min_max(lo, hi);
    // Scale about the pivot: parent-space point = pivot + (local - pivot) * s, then the parent's map.
    Vec3 s3 = child.transform().local_scale();
    Vec2 s(s3.x, s3.y);
    Vec2 pivot = lo + (hi - lo) * rt->pivot;
    p.scale = parent.scale * s;
    // This is the constant part left when the pivot formula goes through the parent's map. With an
    // identity parent, pivot 100 and s = 2 the offset is -100, so 100 stays at 100 and 110 moves
    // to 120.
    p.offset = parent.offset + parent.scale * pivot * (Vec2(1.0f) - s);
    return p;
}

UiPlacement placement_of(const SceneObject& object) {
    // The chain from the outermost canvas (or the top root) down to the object.
    std::vector<const SceneObject*> chain;
    const SceneObject* root_canvas = nullptr;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        chain.push_back(o);
        // The climb goes on after a match, so the outermost canvas wins and a nested one is placed
        // like an ordinary child.
        if (o->get_component<Canvas>()) root_canvas = o;
    }
    UiPlacement p;
    size_t start = chain.size();  // index into chain of the first object placed as a child
    if (root_canvas) {
        p = canvas_placement(*root_canvas->get_component<Canvas>());
        // The loop below starts at start - 1, the canvas's child on this chain. If the object
        // carries the canvas itself, start is 0 and it gets the whole screen.
        start = size_t(std::find(chain.begin(), chain.end(), root_canvas) - chain.begin());
    } else {
        Input& in = object.world().input();
        p.local = {0.0f, 0.0f, float(in.screen_width()), float(in.screen_height())};
        start = chain.size();
    }
    // chain runs object -> root; walk it root -> object, below the canvas.
    for (size_t i = start; i-- > 0;) p = child_placement(p, *chain[i]);
    return p;
}

std::vector<const Canvas*> canvases_in_draw_order(const World& world) {
    std::vector<const Canvas*> out;
    for (Canvas* c : world.find_components<Canvas>()) {
        if (!c->enabled()) continue;
        bool nested = false;
        // An ancestor's canvas counts even when disabled, so switching off an outer canvas does
        // not turn the nested one into a root of its own.
        for (const SceneObject* o = c->object().parent(); o && !nested; o = o->parent())
            nested = o->get_component<Canvas>() != nullptr;
        if (!nested) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    return out;
}

namespace {
void walk_node(const SceneObject& o, const UiPlacement& p,
               const std::function<void(const SceneObject&, const UiPlacement&)>& visit) {
    visit(o, p);
    // Children come after their parent, each with its subtree before the next sibling. Skipping an
    // inactive or destroyed child skips everything below it.
    for (const SceneObject* c : o.children())
        if (c->active_in_hierarchy() && !c->destroyed()) walk_node(*c, child_placement(p, *c), visit);
}
}  // namespace

void walk_ui(const World& world, const std::function<void(const SceneObject&, const UiPlacement&)>& visit) {
    for (const Canvas* c : canvases_in_draw_order(world)) walk_node(c->object(), canvas_placement(*c), visit);
}

}  // namespace si
