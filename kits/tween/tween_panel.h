#pragma once
// The tween kit: a panel (or any object) with an open and a closed pose, and one operation,
// Toggle, that opens it if it is closed or closing and closes it if it is open or opening.
//
// The animation runs in unscaled time by default, so a menu opens while the game is paused
// (time scale 0). Reversing mid-way runs back from where the panel is, so it never jumps:
// closing is the opening curve run backwards, and takes close_duration for the whole way.
//
// Poses: the transform's local scale and/or local position, each between its closed and open
// value. When the object is first switched on (or first toggled) it takes the pose of its start
// state; with deactivate_when_closed it is switched off whenever it is fully closed, and
// switched on again as it starts to open.
//
// Each toggle goes to the trace: {"ev": "tween", "path": ..., "open": true|false}.

#include "engine/scene/fields.h"
#include "kits/tween/ease.h"

namespace si {

class TweenPanel : public Component {
public:
    static constexpr const char* kTypeName = "TweenPanel";

    bool start_open = false;
    bool animate_scale = true;
    Vec3 open_scale{1.0f};
    Vec3 closed_scale{0.0f};
    bool animate_position = false;
    Vec3 open_position{0.0f};  // local
    Vec3 closed_position{0.0f};
    float open_duration = 0.3f;  // seconds for the whole way
    float close_duration = 0.3f;
    Ease ease = Ease::EaseOut;
    bool deactivate_when_closed = false;
    bool unscaled_time = true;

    static void describe(TypeBuilder<TweenPanel>& t);

    void Toggle();
    void Open();
    void Close();

    // Where it is heading: true while opening or open.
    bool is_open() const { return target_open_; }
    bool is_animating() const { return target_open_ ? progress_ < 1.0f : progress_ > 0.0f; }
    // 0 fully closed .. 1 fully open, before easing.
    float progress() const { return progress_; }

    void on_created() override;
    void on_frame() override;

private:
    void start_state();
    void head(bool open);
    void apply();

    float progress_ = 0;
    bool target_open_ = false;
    bool initialised_ = false;
};

void register_tween_types();

}  // namespace si
