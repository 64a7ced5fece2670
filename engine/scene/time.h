#pragma once
// Game time. The world advances it once per frame from a frame time given from outside;
// nothing reads a clock. Scaled time stops at a time scale of 0, unscaled time never does.

#include <cstdint>
#include <functional>

namespace si {

class Time {
public:
    static constexpr double kPhysicsStep = 0.02;       // scaled seconds per physics step
    static constexpr double kMaxFrameDelta = 1.0 / 3;  // a longer frame is cut to this
    // Waits and the physics accumulator compare with this much slack, so that rounding never
    // adds a frame (three frames of 1/60 s finish a 0.05 s wait).
    static constexpr double kEpsilon = 1e-7;

    double delta_time() const { return in_physics_step_ ? kPhysicsStep : delta_time_; }
    double unscaled_delta_time() const { return unscaled_delta_time_; }
    double time() const { return time_; }  // scaled seconds since start
    double unscaled_time() const { return unscaled_time_; }
    double fixed_delta_time() const { return kPhysicsStep; }
    double time_scale() const { return time_scale_; }
    int64_t frame() const { return frame_; }
    bool in_physics_step() const { return in_physics_step_; }

    // Negative values are refused (treated as 0). Reported to the observer (the trace).
    void set_time_scale(double scale);
    void set_on_time_scale(std::function<void(double)> f) { on_time_scale_ = std::move(f); }

    // Called by the world at the start of a frame.
    void advance(double unscaled_dt);
    void set_in_physics_step(bool b) { in_physics_step_ = b; }

private:
    double delta_time_ = 0;
    double unscaled_delta_time_ = 0;
    double time_ = 0;
    double unscaled_time_ = 0;
    double time_scale_ = 1;
    int64_t frame_ = 0;
    bool in_physics_step_ = false;
    std::function<void(double)> on_time_scale_;
};

}  // namespace si
