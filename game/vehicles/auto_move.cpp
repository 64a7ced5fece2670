/*
 * Keeps a running local position, seeded from moveObj on the first frame, and writes it back every
 * frame, moving or not, so a local position set elsewhere is overwritten. The trigger callbacks
 * only change noticeTrigger and the stored position; the next on_frame carries the result to the
 * object.
 */
#include "game/vehicles/auto_move.h"

#include "engine/physics/collider.h"
#include "engine/scene/world.h"

namespace game {

void autoMove::describe(si::TypeBuilder<autoMove>& t) {
    t.required("moveObj", &autoMove::moveObj).about("the object that is moved, by its local position");
    t.field("moveFlag", &autoMove::moveFlag).about("moving is allowed at all");
    t.field("upDownFlag", &autoMove::upDownFlag).about("bob along the local y axis");
    t.field("rightLeftFlag", &autoMove::rightLeftFlag).about("bob along the local x axis");
}

void autoMove::on_first_frame() {
    if (moveObj) _position = moveObj->transform().local_position();
}

void autoMove::on_frame() {
    const si::Time& time = world().time();
    if (moveFlag && noticeTrigger && time.time_scale() > 0.5) {
        // A triangle wave from 0 to 1 and back once a second, of the scaled time since the start.
        const float p = si::ping_pong(2 * float(time.time()), 1);
        // Subtracting 0.5 centres the wave: at time 0.25 p is 0.5 and nothing is added, at 0.5 p
        // is 1 and x grows by 0.5.
        if (rightLeftFlag) _position.x += p - 0.5f;
        if (upDownFlag) _position.y += p - 0.5f;
    }
    if (moveObj) moveObj->transform().set_local_position(_position);
}

void autoMove::on_trigger_enter(si::Collider& other) {
    if (other.object().name() == "Helicopter") noticeTrigger = true;
}

void autoMove::on_trigger_leave(si::Collider& other) {
    if (other.object().name() != "Helicopter") return;
    noticeTrigger = false;
    _position = si::Vec3(0.0f);
}

}  // namespace game
