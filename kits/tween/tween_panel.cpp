/*
 * Moves an object between two poses by stepping one linear progress value and easing it only when
 * the pose is written. The operations set the target and switch the object on or off where needed;
 * on_frame then walks progress toward the target. start_state takes effect once, from creation or
 * from the first operation, whichever comes first, so an operation always has a valid starting
 * pose.
 */
#include "kits/tween/tween_panel.h"

#include <cmath>

#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace si {

float ease_value(Ease ease, float t) {
    t = clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::EaseIn:
            return t * t;
        case Ease::EaseOut:
            return 1 - (1 - t) * (1 - t);
        case Ease::EaseInOut:
            // Two parabolas that meet at t = 0.5, where both give 0.5.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            float u = t - 1;
            // At t = 0.5 this is already about 1.088, past the end value, before it settles at 1.
            return 1 + (s + 1) * u * u * u + s * u * u;
        }
    }
    return t;
}

void TweenPanel::describe(TypeBuilder<TweenPanel>& t) {
    t.field("start_open", &TweenPanel::start_open).about("the state it starts in");
    t.field("animate_scale", &TweenPanel::animate_scale).about("animates the local scale");
    t.field("open_scale", &TweenPanel::open_scale).about("local scale when open");
    t.field("closed_scale", &TweenPanel::closed_scale).about("local scale when closed");
    t.field("animate_position", &TweenPanel::animate_position).about("animates the local position");
    t.field("open_position", &TweenPanel::open_position).about("local position when open");
    t.field("closed_position", &TweenPanel::closed_position).about("local position when closed");
    t.field("open_duration", &TweenPanel::open_duration).about("seconds for the whole way open");
    t.field("close_duration", &TweenPanel::close_duration).about("seconds for the whole way closed");
    t.field("ease", &TweenPanel::ease).about("the opening curve; closing runs it backwards");
    t.field("deactivate_when_closed", &TweenPanel::deactivate_when_closed)
        .about("switches the object off whenever it is fully closed");
    t.field("unscaled_time", &TweenPanel::unscaled_time)
        .about("runs in real time, so menus move while the game is paused");
    t.operation("Toggle", &TweenPanel::Toggle)
        .about("opens a closed panel or closes an open one, turning back from where it is");
    t.operation("Open", &TweenPanel::Open).about("opens the panel (switching its object on)");
    t.operation("Close", &TweenPanel::Close).about("closes the panel");
}

void TweenPanel::start_state() {
    if (initialised_) return;
    initialised_ = true;
    target_open_ = start_open;
    progress_ = start_open ? 1.0f : 0.0f;
    apply();
}

void TweenPanel::on_created() {
    // Read before start_state() sets the flag. If Close() came earlier on a panel that starts
    // open, progress is still 1 and the closing has yet to play, so the object must stay on.
    bool first = !initialised_;
    start_state();
    if (first && !target_open_ && deactivate_when_closed) object().set_active(false);
}

void TweenPanel::Toggle() {
    start_state();
    head(!target_open_);
}

void TweenPanel::Open() {
    start_state();
    head(true);
}

void TweenPanel::Close() {
    start_state();
    head(false);
}

void TweenPanel::head(bool open) {
    target_open_ = open;
    if (Trace* t = world().trace()) t->event("tween", {{"path", object().path()}, {"open", open}});
    if (open && !object().active_self()) object().set_active(true);
    // A panel already at 0 is not animating, so on_frame would return early and never switch it
    // off.
    if (!open && progress_ <= 0.0f && deactivate_when_closed && object().active_self())
        object().set_active(false);
}

void TweenPanel::on_frame() {
    if (!is_animating()) return;
    const Time& time = world().time();
    float dt = float(unscaled_time ? time.unscaled_delta_time() : time.delta_time());
    float duration = target_open_ ? open_duration : close_duration;
    // A step of 0.06 s over 0.3 s adds 0.2, so the whole way takes five frames; a duration of 0 or
    // less finishes in one.
    float step = duration > 0 ? dt / duration : 1.0f;
    // Rounding must not leave a panel a hair short of its end for an extra frame.
    progress_ = target_open_ ? progress_ + step : progress_ - step;
    if (progress_ > 1.0f - 1e-5f) progress_ = 1.0f;
    if (progress_ < 1e-5f) progress_ = 0.0f;
    apply();
    // Comes after apply(), so the object is switched off already in its closed pose.
    if (!target_open_ && progress_ == 0.0f && deactivate_when_closed) object().set_active(false);
}

void TweenPanel::apply() {
    // Closing reads the same curve with falling progress: EaseOut at 0.5 gives 0.75 both ways. The
    // lerps are unclamped to let OutBack pass the open pose.
    float k = ease_value(ease, progress_);
    Transform& tr = transform();
    if (animate_scale) tr.set_local_scale(vec_lerp_unclamped(closed_scale, open_scale, k));
    if (animate_position) tr.set_local_position(vec_lerp_unclamped(closed_position, open_position, k));
}

void register_tween_types() {
    TypeRegistry::global().add<TweenPanel>();
}

}  // namespace si
