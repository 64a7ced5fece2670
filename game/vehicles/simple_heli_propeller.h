#pragma once
// A rotor of the helicopter, main or tail. Its blades spin with the vehicle's engine force and its
// blur discs fade in with speed. Something solid in the blade volume throws sparks, is pushed
// away, slows the engine and sets the vehicle spinning, and the spin dies away after the strike.

#include "engine/scene/fields.h"

namespace game {

class simpleHeliController;

enum class RotorType { MainRotor = 0, TailRotor = 1 };
SI_ENUM_NAMES(RotorType, "MainRotor", "TailRotor")

class simpleHeliPropeller : public si::Component {
public:
    static constexpr const char* kTypeName = "simpleHeliPropeller";

    // Editor-set fields.
    // The field carries its type's name, so the type is named in full here.
    game::RotorType RotorType = game::RotorType::MainRotor;
    si::ObjectRef HeliBlades;
    si::ObjectRef HitParticles;  // carries the sparks' particle system
    si::ObjectRef BladesBlur;    // optional
    si::ObjectRef BladesBlur1;   // optional
    si::Ref<simpleHeliController> heliController;

    // Runtime fields.
    float _heliEngineForceValue = 0;  // the engine ratio
    float _hitForce = 0;
    bool _hit = false;

    static void describe(si::TypeBuilder<simpleHeliPropeller>& t);

    void on_physics_step() override;
    void on_trigger_stay(si::Collider& other) override;
    void on_trigger_leave(si::Collider& other) override;
    void on_contact_enter(const si::Contact& contact) override;
    void on_contact_stay(const si::Contact& contact) override;

private:
    void StartSparks();
    void StopSparks();
    void ShowBlur(si::ObjectRef& disc);
    void MoveSparks(const si::Contact& contact);
    bool sparks_missing_reported_ = false;
};

}  // namespace game
