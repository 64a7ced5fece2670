#pragma once
// A navigation agent: walks its object along nav mesh paths to a destination. Each frame it
// works out the velocity it wants (towards the next corner of the path at up to `speed`, slowing
// for the end when auto_braking), speeds up or slows down by at most `acceleration`, and, when
// update_position is on, moves its object: through the object's CharacterMover if it has one,
// else directly. With update_position off it only steers, and something else (an AI character
// controller) moves the object; the agent follows wherever the object goes.

#include <memory>
#include <vector>

#include "engine/navigation/nav_mesh.h"
#include "engine/scene/fields.h"

namespace si {

struct NavAgentState;

class NavAgent : public Component {
public:
    static constexpr const char* kTypeName = "NavAgent";
    float speed = 3.5f;              // the most it walks, units per second
    float acceleration = 8.0f;       // units per second²
    float angular_speed = 120.0f;    // degrees per second it turns towards where it goes
    float stopping_distance = 0.0f;  // stops this far (along the path) before the destination
    bool auto_braking = true;        // slows down for the destination rather than overshooting
    float base_offset = 0.0f;        // height of the object's origin above the nav mesh
    bool update_position = true;
    bool update_rotation = true;

    static void describe(TypeBuilder<NavAgent>& t);
    NavAgent();
    ~NavAgent() override;

    // Plans a path to the point of the nav mesh nearest target. False (and the old path kept)
    // when the agent or the target is not on the nav mesh.
    bool set_destination(Vec3 target);
    Vec3 destination() const;
    bool has_path() const;
    NavPathStatus path_status() const;
    // Along the path, from where the agent is to the path's end: 0 once it is there;
    // infinity while it has no path.
    float remaining_distance() const;
    Vec3 desired_velocity() const;
    Vec3 velocity() const;
    bool is_stopped() const;
    void set_is_stopped(bool stopped);  // keeps the path; the agent slows to a halt
    void reset_path();
    // Puts the agent (and its object) at the nav mesh point nearest position; drops the path.
    bool warp(Vec3 position);
    // Moves the agent and its object by offset along the nav mesh surface.
    void move(Vec3 offset);
    bool is_on_nav_mesh() const;
    // The corners still ahead, the path's end last.
    std::vector<Vec3> path_corners() const;

    void on_enabled() override;
    void on_disabled() override;
    void on_frame() override;

private:
    bool place();
    void steer();
    void put_object(Vec3 on_mesh);
    std::unique_ptr<NavAgentState> s_;
};

}  // namespace si
