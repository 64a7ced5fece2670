#pragma once
// An on-screen stick: a screen area where a touch (or a pointer drag with the left button) that
// begins inside it steers two axes of its own. The drag keeps steering while it is held, even
// outside the area; when it ends the axes are 0 again.
//
// Area: the object's RectTransform if it has one (a stick placed in a UI canvas), else `area`,
// as parts of the screen from the bottom left (x, y, width, height), so it keeps its place at
// any screen size. The stick's centre is where the drag began (or the area's centre with
// fixed_centre); a drag `radius` pixels away gives full deflection; within dead_zone (a part of
// the radius) the axes read 0, and beyond it they rise from 0, so there is no step.
// The axes are within the unit circle, so each is within [-1, 1].
//
// The sticks are updated right after the frame's input is latched, before any physics step or
// every-frame call reads them.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/fields.h"
#include "engine/ui/rect.h"

namespace si {

class Input;

class OnScreenStick : public Component {
public:
    static constexpr const char* kTypeName = "OnScreenStick";
    static constexpr int kNoFinger = -1;
    static constexpr int kPointer = -2;  // the drag is the pointer's, not a touch's

    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";
    Vec4 area{0.0f, 0.0f, 0.5f, 0.5f};
    float radius = 0;  // pixels; 0: half the area's shorter side
    float dead_zone = 0.1f;
    bool fixed_centre = false;

    static void describe(TypeBuilder<OnScreenStick>& t);

    Vec2 value() const { return value_; }
    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    // The value of one of this stick's axes by name; 0 for any other name.
    float axis(std::string_view name) const;
    bool is_held() const { return finger_ != kNoFinger; }
    int finger() const { return finger_; }

    // For drawing: the area, the centre of the drag and the knob (pixels, bottom-left origin).
    Rect screen_area() const;
    float effective_radius() const;
    Vec2 centre() const { return centre_; }
    Vec2 knob() const;

    // One frame of input; `taken` tells whether a touch (or the pointer) already drives
    // another stick, and is told which one this stick takes.
    struct Claims {
        std::vector<int> fingers;
        bool taken(int finger) const;
    };
    void update(const Input& input, Claims& claims);
    void release();

    void on_enabled() override;
    void on_disabled() override;

private:
    void follow(Vec2 position);

    int finger_ = kNoFinger;
    Vec2 centre_{0.0f};
    Vec2 position_{0.0f};
    Vec2 value_{0.0f};
};

}  // namespace si
