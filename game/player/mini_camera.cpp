/*
 * Copies the target's ground position to its own object after the frame's updates; without a
 * target the camera stays where it is and one error is logged.
 */
#include "game/player/mini_camera.h"

#include "engine/core/log.h"

namespace game {

void miniCameraScript::describe(si::TypeBuilder<miniCameraScript>& t) {
    t.field("MiniMapTarget", &miniCameraScript::MiniMapTarget)
        .about("the object the mini-map camera follows");
}

void miniCameraScript::on_after_frame() {
    si::SceneObject* target = MiniMapTarget.get();
    if (!target) {
        // Every frame would say it again: once is enough.
        if (!warned_) si::log_error("miniCameraScript on \"{}\": MiniMapTarget is not set", object().path());
        warned_ = true;
        return;
    }
    const si::Vec3 to = target->transform().position();
    // The height is read back from the camera itself, so a change made to it elsewhere survives.
    transform().set_position({to.x, transform().position().y, to.z});
}

}  // namespace game
