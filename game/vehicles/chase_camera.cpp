/*
 * Works out a wanted position from the target's flattened heading, eases a stored world position
 * towards it once per frame, then places the rig there and aims it.
 */
#include "game/vehicles/chase_camera.h"

#include "engine/scene/world.h"

namespace game {

void ChaseCamera::describe(si::TypeBuilder<ChaseCamera>& t) {
    t.required("target", &ChaseCamera::target);
    t.field("distance", &ChaseCamera::distance);
    t.field("height", &ChaseCamera::height);
    t.field("damping", &ChaseCamera::damping);
    t.field("look_height", &ChaseCamera::look_height);
}

si::Vec3 ChaseCamera::Wanted() const {
    const si::Transform& t = target->transform();
    si::Vec3 heading = si::normalized(si::project_on_plane(t.forward(), si::Vec3(0.0f, 1.0f, 0.0f)));
    // A target pointing straight up or down leaves no horizontal heading; world +z then stands in,
    // so the rig still keeps its distance.
    if (heading == si::Vec3(0.0f)) heading = si::Vec3(0.0f, 0.0f, 1.0f);
    return t.position() - heading * distance + si::Vec3(0.0f, height, 0.0f);
}

void ChaseCamera::on_first_frame() {
    // Starts at the wanted place, so the camera does not glide in from the origin.
    position_ = Wanted();
    Place();
}

void ChaseCamera::on_after_frame() {
    const float dt = float(world().time().delta_time());
    // With damping 3, a 0.02 s frame closes 6% of the remaining gap.
    position_ = si::vec_lerp(position_, Wanted(), dt * damping);
    Place();
}

void ChaseCamera::Place() {
    // Set every frame: as a child of the vehicle the rig would otherwise be carried rigidly.
    transform().set_position(position_);
    transform().look_at(target->transform().position() + si::Vec3(0.0f, look_height, 0.0f));
}

}  // namespace game
