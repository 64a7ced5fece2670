#pragma once
// A character mover: an upright capsule that moves only when told to, by collide-and-slide
// against the solid colliders of the world. It climbs steps up to step_offset, walks slopes up to
// slope_limit degrees and slides along anything steeper. It applies no gravity of its own: its
// user adds the fall to the move.
//
// The mover is a collider (its own kinematic capsule), so trigger volumes see it, rays hit it and
// dynamic bodies bump into it. Colliders on its object's children move with it and never block it.

#include "engine/physics/collider.h"

namespace si {

class CharacterMover : public Collider {
public:
    static constexpr const char* kTypeName = "CharacterMover";
    Vec3 centre{0.0f, 1.0f, 0.0f};  // of the capsule, in the object's local space
    float radius = 0.5f;
    float height = 2.0f;        // end to end
    float step_offset = 0.3f;   // highest step climbed without a jump
    float slope_limit = 45.0f;  // degrees; steeper ground is a wall
    float skin_width = 0.02f;   // gap kept to surfaces so the next move starts free

    static void describe(TypeBuilder<CharacterMover>& t);
    ShapeDesc shape() const override;
    // The capsule stays upright whatever the object's rotation; its centre is offset in world axes.
    ShapePose pose() const override;

    // Moves by delta (world units) as far as the world allows, sliding along what it meets, and
    // returns what it touched (CollisionFlags bits). Sets the object's position.
    uint32_t move(Vec3 delta);
    // Standing on walkable ground after the last move.
    bool is_grounded() const { return grounded_; }
    uint32_t collision_flags() const { return flags_; }
    // The last move's displacement over the frame (or physics step) time it ran in.
    Vec3 velocity() const { return velocity_; }

    void on_enabled() override;

private:
    bool grounded_ = false;
    uint32_t flags_ = kCollisionNone;
    Vec3 velocity_{0.0f};
};

}  // namespace si
