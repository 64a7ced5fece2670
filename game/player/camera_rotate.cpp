#include "game/player/camera_rotate.h"

#include "engine/scene/transform.h"
#include "kits/touch/touch_input.h"

namespace game {

void Camera_Rotate::describe(si::TypeBuilder<Camera_Rotate>& t) {
    t.field("TP", &Camera_Rotate::TP).about("a touch pad of the touch kit; not used by any operation");
}

void Camera_Rotate::on_frame() {
    // Only the pitch: taking the object's height and z as yaw and roll degrees would spin it
    // without end wherever it stands off the origin.
    const float v = si::TouchInput::axis("Vertical");
    transform().rotate_by(si::Vec3(v, 0, 0));
}

}  // namespace game
