/*
 * Eases a camera toward a point set in the target's own axes, or swings it about the target, once
 * per physics step. The flag rotateFlag picks the mode: rotateAround sets it and turns the camera
 * at once, refreshAround clears it, and the next step acts on it. Without a target a step changes
 * nothing, and the error is logged once.
 */
#include "game/player/smooth_follow.h"

#include "engine/scene/world.h"
#include "game/level/object_lists.h"

namespace game {

void SmoothFollow::describe(si::TypeBuilder<SmoothFollow>& t) {
    t.required("target", &SmoothFollow::target).about("the followed object");
    t.field("distance", &SmoothFollow::distance).about("offset along the target's own forward axis");
    t.field("height", &SmoothFollow::height).about("base offset along the target's own up axis");
    t.field("damping", &SmoothFollow::damping).about("position interpolation rate per second");
    t.field("smoothRotation", &SmoothFollow::smoothRotation).about("not used by any operation");
    t.field("followBehind", &SmoothFollow::followBehind)
        .about("true: stay behind the target; false: stay in front");
    t.field("rotationDamping", &SmoothFollow::rotationDamping).about("not used by any operation");
    t.operation("rotateAround", &SmoothFollow::rotateAround)
        .about("switches orbit mode on and turns the camera to the target");
    t.operation("refreshAround", &SmoothFollow::refreshAround).about("switches orbit mode off");
}

// Turns an angle of the 0 to 360 range into a signed one: 30 stays 30, while 350 becomes -10.
float SmoothFollow::signed_pitch(float euler_x) {
    return euler_x < 40 ? euler_x : euler_x - 360;
}

bool SmoothFollow::has_target() {
    if (target) return true;
    if (!warned_target_) {
        warned_target_ = true;
        si::log_error("{}: target is not set (or is gone); the camera stays where it is",
                      describe_owner(*this));
    }
    return false;
}

void SmoothFollow::on_physics_step() {
    if (!has_target()) return;
    const float dt = float(world().time().fixed_delta_time());
    si::Transform& followed = target->transform();
    if (!rotateFlag) {
        angle = signed_pitch(followed.euler_angles_world().x);
        // With height 3, an angle of 20 gives 3 - 1.998 = 1.002, and an angle of -10 gives 3.999.
        const si::Vec3 local(0, height + angle * kPitchLift * kPitchScale,
                             followBehind ? -distance : distance);
        const si::Vec3 wanted = followed.transform_point(local);
        // At a step of 0.02 s and damping 5 the camera covers a tenth of the gap; the clamp keeps
        // a long step from overshooting.
        transform().set_position(si::vec_lerp(transform().position(), wanted, si::clamp01(dt * damping)));
        transform().look_at(followed.position(), followed.up());
    } else {
        // Distance and height play no part here: the orbit starts from wherever the camera stands.
        transform().rotate_around(followed.position(), followed.up(), kOrbitDegreesPerSecond * dt);
    }
}

void SmoothFollow::rotateAround() {
    rotateFlag = true;
    if (has_target()) transform().look_at(target->transform().position());
}

void SmoothFollow::refreshAround() {
    rotateFlag = false;
}

}  // namespace game
