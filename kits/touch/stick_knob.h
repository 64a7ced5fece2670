#pragma once
// Shows where an on-screen stick is pushed: the knob is a UI object (a RectTransform with an
// Image) inside the stick's pad, moved off the pad's centre by the stick's deflection, `reach`
// reference pixels at full deflection. Back at the centre when the stick is let go.

#include "engine/scene/fields.h"

namespace si {

class OnScreenStick;

class StickKnob : public Component {
public:
    static constexpr const char* kTypeName = "StickKnob";
    Ref<OnScreenStick> stick;
    float reach = 60;  // reference pixels

    static void describe(TypeBuilder<StickKnob>& t);
    void on_after_frame() override;
};

}  // namespace si
