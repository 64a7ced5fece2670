#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values are cached:
// a change marks this transform and everything below it stale (stopping where that is so
// already), and a stale value is worked out again from the parent's on the next read, with the
// same arithmetic as walking the chain. version() tells readers that keep their own copy (the
// physics world) whether anything moved since they last looked.

#include "engine/math/math.h"

namespace si {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p) {
        local_position_ = p;
        changed(false);
    }
    void set_local_rotation(Quat q) {
        local_rotation_ = glm::normalize(q);
        changed(true);
    }
    void set_local_scale(Vec3 s) {
        local_scale_ = s;
        changed(false);
    }
    Vec3 local_euler_angles() const { return euler_angles(local_rotation_); }
    void set_local_euler_angles(Vec3 e) {
        local_rotation_ = euler(e);
        changed(true);
    }

    // A top-level object's values are its local ones; the rest come from the cache.
    Vec3 position() const {
        if (!parent_) return local_position_;
        refresh_pose();
        return world_position_;
    }
    Quat rotation() const {
        if (!parent_) return local_rotation_;
        refresh_pose();
        return world_rotation_;
    }
    Vec3 lossy_scale() const {
        if (!parent_) return local_scale_;
        refresh_pose();
        return world_scale_;
    }
    // Goes up with every change made here, and with a parent's change (or a new parent) when a
    // world value had been read since the last one: a reader that saw one number and sees
    // another knows to read the pose again.
    uint32_t version() const { return version_; }
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    Vec3 euler_angles_world() const { return euler_angles(rotation()); }
    void set_euler_angles_world(Vec3 e) { set_rotation(euler(e)); }

    Vec3 forward() const { return rotate(rotation(), Vec3(0, 0, 1)); }
    Vec3 right() const { return rotate(rotation(), Vec3(1, 0, 0)); }
    Vec3 up() const { return rotate(rotation(), Vec3(0, 1, 0)); }

    Mat4 local_to_world() const;
    Mat4 world_to_local() const;
    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const { return rotate(rotation(), local); }
    Vec3 inverse_transform_direction(Vec3 world) const { return rotate(inverse(rotation()), world); }

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate_by(Vec3 euler_degrees, Space space = Space::Self);
    void rotate_by(Vec3 axis, float degrees, Space space = Space::Self);
    void rotate_around(Vec3 point, Vec3 axis, float degrees);
    void look_at(Vec3 target, Vec3 up = Vec3(0, 1, 0));

    SceneObject& object() const { return owner_; }

private:
    friend class SceneObject;
    const Transform* parent() const { return parent_; }
    // Marks the cached world values of this transform and all below it stale; `turned` when the
    // world rotations may have changed too (a rotation here, or a new parent).
    void changed(bool turned);
    void refresh_pose() const {
        if (!pose_valid_) recompute_pose();
    }
    void recompute_pose() const;
    bool sits_on_root_origin(const Transform& parent) const;
    void refresh_matrix() const;

    SceneObject& owner_;
    const Transform* parent_ = nullptr;  // the parent object's, kept by SceneObject
    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1, 1, 1};
    uint32_t version_ = 0;
    // The cache. A transform with a valid value always has a parent with at least one valid
    // value, so a transform with neither has nothing valid below it. The world rotation outlives
    // moves without a turn (a child carried along keeps it, bit for bit, without the product);
    // a transform whose rotation is stale has only stale rotations below it.
    mutable bool pose_valid_ = false;
    mutable bool matrix_valid_ = false;
    mutable bool rotation_valid_ = false;
    mutable Vec3 world_position_{0, 0, 0};
    mutable Quat world_rotation_{1, 0, 0, 0};
    mutable Vec3 world_scale_{1, 1, 1};
    mutable Mat4 world_matrix_{1.0f};  // last: the per-step pose reads stay off its cache lines
};

}  // namespace si
