/*
 * Spins its object a little each frame, scaled by frame time so the rate does not depend on frame
 * rate.
 */
#include "game/vehicles/propeller.h"

#include "engine/scene/world.h"

namespace game {

void Propeller::describe(si::TypeBuilder<Propeller>& t) {
    t.field("speed", &Propeller::speed).about("spin about the object's own up axis, degrees per second");
}

void Propeller::on_frame() {
    transform().rotate_by(si::Vec3(0.0f, float(world().time().delta_time()) * speed, 0.0f));
}

}  // namespace game
