#pragma once
// The tribal enemy's sight: a trigger volume (the vision volume, shaped by level data) plus a line
// of sight. The player inside the volume is seen once a line from here first meets one of his
// colliders; from then on he stays seen until he leaves the volume, whatever comes between.

#include "engine/physics/physics_types.h"
#include "engine/scene/fields.h"

namespace game {

class AI_Vision : public si::Component {
public:
    static constexpr const char* kTypeName = "AI_Vision";

    // Runtime, read by AI_Transitions.
    bool Enemy_Detected = false;  // the player is seen
    bool Enemy_In_Range = false;  // the player is inside the vision volume
    si::RaycastHit R_Hit;         // the last line test
    si::ObjectRef _Player;        // the player object inside the volume

    void on_trigger_enter(si::Collider& other) override;
    void on_trigger_leave(si::Collider& other) override;
    void on_physics_step() override;
};

}  // namespace game
