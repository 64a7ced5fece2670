#include "engine/scene/transform.h"

#include <cmath>

#include "engine/scene/scene_object.h"

namespace si {

void Transform::changed(bool turned) {
    ++version_;
    const bool stale_rotation = turned && rotation_valid_;
    // Already stale, and so is everything below.
    if (!pose_valid_ && !matrix_valid_ && !stale_rotation) return;
    pose_valid_ = false;
    matrix_valid_ = false;
    if (turned) rotation_valid_ = false;
    ++version_;
    for (SceneObject* c : owner_.children()) c->transform().changed(turned);
}

void Transform::refresh_matrix() const {
    if (matrix_valid_) return;
    Mat4 local = trs(local_position_, local_rotation_, local_scale_);
    const Transform* p = parent();
    world_matrix_ = p ? p->local_to_world() * local : local;
    matrix_valid_ = true;
}

// A child at its parent's origin, under a parent at the top: the point the parent's matrix gives is
// that parent's position, bit for bit (the matrix's other columns times 0 add only zeros, so a
// component of 0, whose sign those zeros could change, and non-finite values take the matrix).
bool Transform::sits_on_root_origin(const Transform& p) const {
    if (local_position_ != Vec3(0.0f) || p.parent_) return false;
    const Vec3 at = p.local_position_, s = p.local_scale_;
    const Quat q = p.local_rotation_;
    return at.x != 0.0f && at.y != 0.0f && at.z != 0.0f && std::isfinite(at.x + at.y + at.z) &&
           std::isfinite(s.x + s.y + s.z) && std::isfinite(q.w + q.x + q.y + q.z);
}

void Transform::recompute_pose() const {
    if (const Transform* p = parent_) {
        if (sits_on_root_origin(*p)) {
            // The parent's pose counts as read, so that its next change reaches this cache.
            p->world_position_ = p->local_position_;
            p->world_rotation_ = p->local_rotation_;
            p->rotation_valid_ = true;
            p->world_scale_ = p->local_scale_;
            p->pose_valid_ = true;
            world_position_ = p->local_position_;
        } else {
            world_position_ = p->transform_point(local_position_);
        }
        // A child carried along without turning keeps its world rotation: the product and its
        // normalising are done again only after a turn here or above.
        if (!rotation_valid_) {
            world_rotation_ = glm::normalize(p->rotation() * local_rotation_);
            // A parent at the top hands out its local rotation without looking at its cache:
            // marked, so that its next turn reaches this one.
            p->rotation_valid_ = true;
            rotation_valid_ = true;
        }
        world_scale_ = p->lossy_scale() * local_scale_;
    } else {
        world_position_ = local_position_;
        world_rotation_ = local_rotation_;
        rotation_valid_ = true;
        world_scale_ = local_scale_;
    }
    pose_valid_ = true;
}

Mat4 Transform::local_to_world() const {
    refresh_matrix();
    return world_matrix_;
}

Mat4 Transform::world_to_local() const {
    return glm::inverse(local_to_world());
}

void Transform::set_position(Vec3 p) {
    const Transform* par = parent();
    local_position_ = par ? par->inverse_transform_point(p) : p;
    changed(false);
}

void Transform::set_rotation(Quat q) {
    const Transform* par = parent();
    local_rotation_ = glm::normalize(par ? inverse(par->rotation()) * q : q);
    changed(true);
}

Vec3 Transform::transform_point(Vec3 local) const {
    return si::transform_point(local_to_world(), local);
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
    return si::transform_point(world_to_local(), world);
}

void Transform::translate(Vec3 delta, Space space) {
    set_position(position() + (space == Space::Self ? transform_direction(delta) : delta));
}

void Transform::rotate_by(Vec3 e, Space space) {
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * euler(e));
    else
        set_rotation(rotate_world(rotation(), e));
}

void Transform::rotate_by(Vec3 axis, float degrees, Space space) {
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * angle_axis(degrees, axis));
    else
        set_rotation(glm::normalize(angle_axis(degrees, axis) * rotation()));
}

void Transform::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    Vec3 p = position();
    Quat r = rotation();
    si::rotate_around(p, r, point, axis, degrees);
    set_position(p);
    set_rotation(r);
}

void Transform::look_at(Vec3 target, Vec3 up) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    set_rotation(look_rotation(dir, up));
}

}  // namespace si
