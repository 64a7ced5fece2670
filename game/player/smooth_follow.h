#pragma once
// A camera at a fixed offset behind (or in front of) its target, lifted as the target pitches
// down and lowered as it pitches up, easing there every physics step and looking at the target.
// rotateAround() switches to a slow orbit about the target's own up axis (6 degrees a second);
// refreshAround() switches back.

#include "engine/scene/fields.h"

namespace game {

class SmoothFollow : public si::Component {
public:
    static constexpr const char* kTypeName = "SmoothFollow";

    // Height change per degree of pitch: a * (-3) * 0.0333, so 0.0999 units per degree.
    static constexpr float kPitchLift = -3;
    static constexpr float kPitchScale = 0.0333f;
    static constexpr float kOrbitDegreesPerSecond = 6;

    si::ObjectRef target;
    float distance = 3;  // along the target's own forward axis
    float height = 3;    // base offset along the target's own up axis
    float damping = 5;
    bool smoothRotation = true;  // kept with the level data; nothing reads it
    bool followBehind = true;
    float rotationDamping = 10;  // kept with the level data; nothing reads it
    float angle = 0;             // the target's signed pitch in the last step
    bool rotateFlag = false;     // orbit mode

    static void describe(si::TypeBuilder<SmoothFollow>& t);
    void on_physics_step() override;

    void rotateAround();
    void refreshAround();

    // The signed pitch the camera lifts by: pitches under 40 degrees as they are, the rest - 360.
    static float signed_pitch(float euler_x);

private:
    bool has_target();
    bool warned_target_ = false;
};

}  // namespace game
