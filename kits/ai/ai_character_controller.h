#pragma once
// The AI character controller of the third-person character kit: walks its character to a target
// object through the navigation agent on the same object.
//
// Every frame, while it has a target, it sets the agent's destination to the target's current
// position. It moves the character with the agent's desired velocity while the agent's remaining
// distance is greater than its stopping distance, and holds it still otherwise. With no target it
// sets no new destination: the character finishes the walk to the last one and stays there.
//
// The character moves through its CharacterMover when it has one (with gravity from the physics
// world), else along the nav mesh surface. It turns to face where it walks, at the agent's
// angular speed. When the object has an Animator whose graph has a float parameter named
// forward_parameter, it gets the walking speed as a share of the agent's top speed (0 to 1); one
// named speed_parameter gets the walking speed itself (units per second), for graphs whose clips
// are made for given speeds whatever the agent's top speed is.
//
// A character (a target with a CharacterMover) standing just off the nav mesh (against a wall,
// where the mesh keeps an agent's radius away) is walked at straight for the last stretch, up to
// the stopping distance, so that the walker ends as close to him as to one on the mesh.

#include <string>

#include "engine/scene/fields.h"

namespace si {

class NavAgent;
class CharacterMover;
class Animator;

class AiCharacterController : public Component {
public:
    static constexpr const char* kTypeName = "AiCharacterController";
    ObjectRef target;
    std::string forward_parameter = "Forward";
    std::string speed_parameter;  // none unless set

    static void describe(TypeBuilder<AiCharacterController>& t);
    void set_target(SceneObject* object) { target.reset(object); }

    void on_enabled() override;
    void on_frame() override;

private:
    // How far off the path's end (metres, flat) a target may stand and still be walked at: a
    // little more than the radius the nav mesh keeps off walls.
    static constexpr float kOffMeshReach = 1.0f;
    Vec3 off_mesh_approach(const NavAgent& agent, const SceneObject& target) const;
    void find_parts();
    Ref<NavAgent> agent_;
    Ref<CharacterMover> mover_;
    Ref<Animator> animator_;
    float fall_speed_ = 0.0f;  // downwards, while the mover is off the ground
    bool warned_ = false;
};

// Describes the AI kit's component types to the type registry. Safe to call more than once.
void register_ai_types();

}  // namespace si
