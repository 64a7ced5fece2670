/*
 * Reads two input axes each frame and applies them to its own transform, scaled by the frame time
 * so that speed does not depend on frame rate.
 */
#include "game/player/player.h"

#include "engine/scene/world.h"
#include "kits/touch/touch_input.h"

namespace game {

void Player::describe(si::TypeBuilder<Player>& t) {
    t.field("movementSpeed", &Player::movementSpeed)
        .about("metres per second along its forward axis at full Vertical axis");
    t.field("turningSpeed", &Player::turningSpeed)
        .about("degrees per second about its up axis at full Horizontal axis");
}

void Player::on_frame() {
    const float dt = float(world().time().delta_time());
    const float h = si::TouchInput::axis("Horizontal");
    // Turns before moving, so the step follows the new heading. Half axis at 60 degrees per second
    // over 0.02 s turns 0.6 degrees.
    transform().rotate_by(si::Vec3(0, 1, 0), h * turningSpeed * dt);
    const float v = si::TouchInput::axis("Vertical");
    transform().translate(si::Vec3(0, 0, v * movementSpeed * dt));
}

}  // namespace game
