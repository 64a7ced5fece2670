/*
 * Keeps the frame count and two running times, one unscaled and one multiplied by time_scale_.
 */
#include "engine/scene/time.h"

#include <algorithm>

namespace si {

void Time::set_time_scale(double scale) {
    scale = std::max(0.0, scale);
    time_scale_ = scale;
    if (on_time_scale_) on_time_scale_(scale);
}

void Time::advance(double unscaled_dt) {
    // Negative steps count as 0 and long ones as kMaxFrameDelta, before scaling.
    unscaled_dt = std::clamp(unscaled_dt, 0.0, kMaxFrameDelta);
    ++frame_;
    unscaled_delta_time_ = unscaled_dt;
    unscaled_time_ += unscaled_dt;
    delta_time_ = unscaled_dt * time_scale_;
    time_ += delta_time_;
}

}  // namespace si
