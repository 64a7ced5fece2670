#pragma once
// Tilts its object about its own x axis by the touch input kit's "Vertical" axis, in degrees a
// frame (no frame-time factor: the tilt rate follows the frame rate). Yaw and roll are left alone.

#include "engine/scene/fields.h"

namespace game {

class Camera_Rotate : public si::Component {
public:
    static constexpr const char* kTypeName = "Camera_Rotate";

    si::ObjectRef TP;  // the touch pad of the level's HUD; kept with the level data, nothing reads it

    static void describe(si::TypeBuilder<Camera_Rotate>& t);
    void on_frame() override;
};

}  // namespace game
