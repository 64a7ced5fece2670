#pragma once
// The helicopter's arcade flight model. Every physics step it cancels gravity, turns the player's
// sticks (or keys) into thrust and turns, tilts the visual body for show, spools the engine, damps
// the velocity and pulls the vehicle down above the ceiling. The rotors read its engine force and
// call RotateAround after a strike.

#include "engine/math/math.h"
#include "engine/scene/fields.h"

namespace si {
class OnScreenStick;
class Animator;
class PhysicsBody;
}  // namespace si

namespace game {

class simpleHeliController : public si::Component {
public:
    static constexpr const char* kTypeName = "simpleHeliController";

    // Editor-set fields.
    si::Ref<si::OnScreenStick> left_touch_controller;   // climb, descend, sideways
    si::Ref<si::OnScreenStick> right_touch_controller;  // forward, backward, turning
    si::ObjectRef helibody;                             // the visual body, tilted for show
    float maxEngineForce = 0;
    float maxAngle = 0;  // degrees of pitch tilt; the roll tilt is 2.5 times this
    si::ObjectRef heliCenter;
    float maxHeight = 0;  // the ceiling of the first step; 129.4 from then on
    int param = 1;        // multiplier of the gravity-cancelling force
    bool dead = false;
    bool stopEngine = false;
    bool initStateFlag = false;

    // Runtime fields.
    float curEngineForce = 0;
    si::Vec3 _lastPos{0.0f};
    float rightRotateAngle = 0;  // degrees per second
    float leftRotateAngle = 0;
    bool rightRotateFlag = false;
    bool leftRotateFlag = false;
    si::Ref<si::Animator> PlayerAnimator;

    static constexpr float kCeiling = 129.4f;

    static void describe(si::TypeBuilder<simpleHeliController>& t);

    float GetEngineForceValue() const;
    // Spins the vehicle about the world vertical; the argument is in degrees per second at full force.
    void RotateAround(float force);
    void EngineSlowDown(float value);

    void on_first_frame() override;
    void on_frame() override;
    void on_physics_step() override;

private:
    void FlightStep(si::PhysicsBody& body, float step);
    void TiltTowards(si::Vec3 angles, float step);
    si::PhysicsBody* Body();
};

}  // namespace game
