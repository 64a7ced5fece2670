#include "game/vehicles/vehicle_trace.h"

#include <cmath>

#include "engine/core/trace.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"

namespace game {

void VehicleTrace::describe(si::TypeBuilder<VehicleTrace>& t) {
    t.field("interval", &VehicleTrace::interval, si::above(0))
        .about("scaled seconds between two vehicle trace events (path, x, y, z), from the first frame on");
}

void VehicleTrace::on_first_frame() {
    next_at_ = world().time().time();
}

void VehicleTrace::on_frame() {
    const double now = world().time().time();
    if (now + si::Time::kEpsilon < next_at_) return;
    Record();
    // A long frame records once, then keeps to the grid of intervals.
    const double every = interval > 0 ? double(interval) : 0.5;
    while (next_at_ <= now + si::Time::kEpsilon) next_at_ += every;
}

void VehicleTrace::Record() {
    si::Trace* t = world().trace();
    if (!t) return;
    // A tenth of a millimetre is plenty for a route, and keeps the lines short.
    auto rounded = [](float v) { return std::round(double(v) * 1e4) / 1e4; };
    si::Vec3 p = transform().position();
    t->event("vehicle",
             {{"path", object().path()}, {"x", rounded(p.x)}, {"y", rounded(p.y)}, {"z", rounded(p.z)}});
}

}  // namespace game
