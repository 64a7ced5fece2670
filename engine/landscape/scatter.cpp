/*
 * Rolls random spots over a rectangle of ground, keeps those that pass the clearing, height and
 * slope tests, and turns them into scaled, turned child objects. placements() does the choosing
 * without making any object; on_created() runs it and instantiates the results. The terrain may be
 * asked for heights before its own creation step has run, because it builds itself on first use.
 */
#include "engine/landscape/scatter.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/landscape/terrain.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace si {

void ScatterItem::describe(RecordBuilder<ScatterItem>& r) {
    r.field("template", &ScatterItem::prefab);
    r.field("density", &ScatterItem::density);
    r.field("min_height", &ScatterItem::min_height);
    r.field("max_height", &ScatterItem::max_height);
    r.field("max_slope", &ScatterItem::max_slope);
    r.field("min_scale", &ScatterItem::min_scale);
    r.field("max_scale", &ScatterItem::max_scale);
    r.field("sink", &ScatterItem::sink);
}

void Scatter::describe(TypeBuilder<Scatter>& t) {
    t.required("terrain", &Scatter::terrain).about("the ground copies stand on");
    t.field("items", &Scatter::items)
        .about(
            "templates placed, each with density (copies per 100 square metres), height and slope limits, "
            "scale range and sink");
    t.field("seed", &Scatter::seed).about("which placement; the same seed places the same");
    t.field("area_min", &Scatter::area_min).about("lowest world x, z of the area scattered");
    t.field("area_max", &Scatter::area_max).about("highest world x, z of the area scattered");
    t.field("keep_clear", &Scatter::keep_clear).about("circles [x, z, radius] left empty (paths, camps)");
}

std::vector<ScatterPlacement> Scatter::placements() const {
    std::vector<ScatterPlacement> out;
    const Terrain* ground = terrain.get();
    if (!ground) return out;
    // The corners may come in either order; sorting them per axis keeps the area from going
    // negative.
    const Vec2 lo = glm::min(area_min, area_max), hi = glm::max(area_min, area_max);
    const float area = (hi.x - lo.x) * (hi.y - lo.y);
    for (size_t index = 0; index < items.size(); ++index) {
        const ScatterItem& item = items[index];
        // Each item draws from its own sequence, so adding an item leaves the others in place.
        Random random(uint64_t(seed) * 0x9E3779B97F4A7C15ull + index * 7919u + 1);
        // Density 1 over the default 100 by 100 metre area wants 100 copies. A negative density
        // counts as zero.
        const int wanted = int(std::lround(std::max(item.density, 0.0f) * area / 100.0f));
        int placed = 0;
        // Rejected spots are retried, up to eight tries per wanted copy, so an item whose limits
        // fit little of the ground ends with fewer copies instead of looping forever.
        for (int attempt = 0; attempt < wanted * 8 && placed < wanted; ++attempt) {
            Vec3 p(random.range(lo.x, hi.x), 0.0f, random.range(lo.y, hi.y));
            // Drawn before the tests, so a rejected try uses up the same draws as a kept one and
            // changing a limit does not shift the later candidates.
            const float yaw = random.range(0.0f, 360.0f);
            const float scale = random.range(item.min_scale, item.max_scale);
            bool clear = true;
            for (const Vec3& c : keep_clear)
                if (glm::length(Vec2(p.x - c.x, p.z - c.y)) < c.z) clear = false;
            if (!clear || !ground->covers(p)) continue;
            p.y = ground->height_at(p);
            if (p.y < item.min_height || p.y > item.max_height) continue;
            const float slope = std::acos(std::clamp(ground->normal_at(p).y, -1.0f, 1.0f)) * rad2deg;
            if (slope > item.max_slope) continue;
            // The height limits judge the bare ground, so sinking comes after them. It grows with
            // the copy: twice the scale stands twice as deep.
            p.y -= item.sink * scale;
            out.push_back({index, p, yaw, scale});
            ++placed;
        }
    }
    return out;
}

void Scatter::on_created() {
    if (!terrain) return;
    for (const ScatterPlacement& p : placements()) {
        const ScatterItem& item = items[p.item];
        if (!item.prefab) continue;
        SceneObject* copy = item.prefab->instantiate(world(), &object());
        if (!copy) continue;
        copy->transform().set_position(p.position);
        copy->transform().set_rotation(euler(Vec3(0.0f, p.yaw, 0.0f)));
        // Multiplies the template's own scale instead of replacing it.
        copy->transform().set_local_scale(copy->transform().local_scale() * p.scale);
    }
}

}  // namespace si
