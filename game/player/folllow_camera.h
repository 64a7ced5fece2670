#pragma once
// A camera that trails a moving physics body from above and behind: every physics step it eases
// towards a point `height` above where the body was 1/`distance` of a second ago (its position
// less its velocity over `distance`) and looks at the body.

#include "engine/scene/fields.h"

namespace game {

class FolllowCamera : public si::Component {
public:
    static constexpr const char* kTypeName = "FolllowCamera";

    si::ObjectRef target;  // must carry a physics body
    float distance = 10;   // divisor of the velocity look-behind
    float height = 5;      // world units above the look-behind point
    float heightDamping = 2;
    float rotationDamping = 3;  // kept with the level data; nothing reads it

    static void describe(si::TypeBuilder<FolllowCamera>& t);
    void on_physics_step() override;

private:
    bool warned_body_ = false;
    bool warned_distance_ = false;
};

}  // namespace game
