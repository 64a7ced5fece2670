/*
 * Keeps a graphic's renderer alpha and fades it over time. cross_fade_alpha stores the fade and
 * registers the graphic with the UiSystem, whose animation step drives advance_fade. The running
 * flag decides whether a step has any effect, so setting the alpha directly or disabling the
 * component ends a fade by clearing it.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/core/trace.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"

namespace si {

void Graphic::describe(TypeBuilder<Graphic>& t) {
    t.field("color", &Graphic::color).about("tint; its alpha times the renderer alpha is what shows");
    t.field("raycast_target", &Graphic::raycast_target)
        .about("a press on it stops here, even when it is invisible");
}

void Graphic::set_drawn_alpha(float alpha) {
    // Checked before anything changes, so a refused value leaves a running fade going.
    if (!std::isfinite(alpha)) {
        log_warning("\"{}\": set_drawn_alpha({}) ignored: not a finite number", object().path(), alpha);
        return;
    }
    renderer_alpha_ = alpha;
    fade_.running = false;
    trace_alpha();
}

void Graphic::trace_alpha() const {
    if (Trace* t = world().trace()) t->event("alpha", {{"path", object().path()}, {"value", drawn_alpha()}});
}

void Graphic::cross_fade_alpha(float target_alpha, float duration, bool ignore_time_scale) {
    // A NaN duration would fail both the "duration <= 0" test and the finish test in advance_fade,
    // leaving a fade that never ends.
    if (!std::isfinite(target_alpha) || std::isnan(duration)) {
        log_warning("\"{}\": cross_fade_alpha({}, {}) ignored: not a finite number", object().path(),
                    target_alpha, duration);
        return;
    }
    // Fades show in the trace, so a run can be checked for "the screen went black here".
    if (Trace* t = world().trace())
        t->event("fade", {{"path", object().path()}, {"to", target_alpha}, {"seconds", duration}});
    if (duration <= 0 || !active_and_enabled()) {
        set_drawn_alpha(target_alpha);
        return;
    }
    // Starting from the current renderer alpha lets a new fade replace a half-finished one without
    // a jump.
    fade_ = Fade{true, ignore_time_scale, renderer_alpha_, target_alpha, double(duration), 0.0};
    world().system<UiSystem>().track_fade(*this);
}

void Graphic::advance_fade(double scaled_dt, double unscaled_dt) {
    if (!fade_.running) return;
    fade_.elapsed += fade_.unscaled ? unscaled_dt : scaled_dt;
    // Game time is kept in doubles; the tolerance makes 60 frames of 1/60 s finish a 1 s fade.
    if (fade_.elapsed + Time::kEpsilon >= fade_.duration) {
        // Assigns the target itself, so a long last frame cannot overshoot it.
        renderer_alpha_ = fade_.to;
        fade_.running = false;
        trace_alpha();
        return;
    }
    // Computed from the start value each time, so rounding does not build up: from 1 to 0 over 2
    // s, 0.5 s in gives 0.75.
    renderer_alpha_ = float(fade_.from + (fade_.to - fade_.from) * (fade_.elapsed / fade_.duration));
}

Rect Graphic::screen_rect() const {
    return placement_of(object()).screen();
}

void Graphic::on_disabled() {
    fade_.running = false;
}

}  // namespace si
