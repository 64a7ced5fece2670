/*
 * Records a stone's flight as points in the LineRenderer beside it. The first frame prepares the
 * line, physics steps then feed it positions through add_point, and the first contact adds the
 * last point and ends the recording.
 */
#include "kits/fps/fps_stone_trail.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace si {

void FpsStoneTrail::describe(TypeBuilder<FpsStoneTrail>& t) {
    t.field("max_points", &FpsStoneTrail::max_points).about("the newest points kept of the arc");
    t.field("min_spacing", &FpsStoneTrail::min_spacing).about("least distance between two points, metres");
}

void FpsStoneTrail::on_first_frame() {
    if (auto* line = get_component<LineRenderer>()) {
        // The points are world positions; in local space the drawn arc would move along with the
        // stone.
        line->use_world_space = true;
        line->set_position_count(0);
        add_point(transform().position());
    } else if (!warned_) {
        warned_ = true;
        log_warning("FpsStoneTrail on \"{}\": no LineRenderer on the same object; no trail is drawn",
                    object().path());
    }
}

void FpsStoneTrail::on_physics_step() {
    if (!landed_) add_point(transform().position());
}

void FpsStoneTrail::on_contact_enter(const Contact&) {
    if (landed_) return;
    landed_ = true;
    add_point(transform().position());  // where it came down
}

void FpsStoneTrail::add_point(Vec3 p) {
    auto* line = get_component<LineRenderer>();
    if (!line || max_points < 2) return;
    std::vector<Vec3>& points = line->positions;
    // Measured from the last point kept, so small steps add up: at 0.03 m a step and 0.05 spacing,
    // every second step adds a point.
    if (!points.empty() && distance(points.back(), p) < min_spacing) return;
    points.push_back(p);
    if (int(points.size()) > max_points) points.erase(points.begin(), points.end() - max_points);
}

}  // namespace si
