/*
 * Reads the vehicle's engine ratio each physics step and drives the blades and blur discs from it.
 * The trigger callbacks record a strike in _hit and _hitForce; the physics step turns these into
 * engine loss and vehicle spin. The contact callbacks only move the sparks to the touching point,
 * while starting and stopping them belongs to the trigger callbacks.
 */
#include "game/vehicles/simple_heli_propeller.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/level/object_lists.h"
#include "game/vehicles/simple_heli_controller.h"

namespace game {

void simpleHeliPropeller::describe(si::TypeBuilder<simpleHeliPropeller>& t) {
    t.field("RotorType", &simpleHeliPropeller::RotorType)
        .about("the axis the blades spin about: local y for the main rotor, local z for the tail rotor");
    t.required("HeliBlades", &simpleHeliPropeller::HeliBlades).about("the blades that spin");
    t.required("HitParticles", &simpleHeliPropeller::HitParticles)
        .about("carries a particle system: the sparks");
    t.field("BladesBlur", &simpleHeliPropeller::BladesBlur).about("blur discs with a renderer each");
    t.field("BladesBlur1", &simpleHeliPropeller::BladesBlur1).about("blur discs with a renderer each");
    t.required("heliController", &simpleHeliPropeller::heliController).about("the vehicle");
}

void simpleHeliPropeller::on_physics_step() {
    simpleHeliController& heli = *heliController;
    const float step = float(world().time().fixed_delta_time());
    // 1. The engine ratio.
    _heliEngineForceValue = heli.GetEngineForceValue();
    // 2. The strike spin, dying away.
    if (_hitForce > 0) {
        heli.RotateAround(_hitForce);
        // A strike force of 10 fades at 6 per second, so the spin is driven for about 1.7 s after
        // the last contact.
        _hitForce -= step * 6;
    }
    // 3. Blades in contact wind the engine down to three quarters.
    if (_hit && heli.curEngineForce > heli.maxEngineForce * 0.75f)
        heli.curEngineForce += step * (heli.maxEngineForce * -0.6f);
    // 4. Spin the blades.
    const float degrees = _heliEngineForceValue * 600 * step;
    if (RotorType == game::RotorType::MainRotor)
        HeliBlades->transform().rotate_by(si::Vec3(0.0f, degrees, 0.0f));
    else
        HeliBlades->transform().rotate_by(si::Vec3(0.0f, 0.0f, degrees));
    // 5. The blur discs fade in with speed.
    ShowBlur(BladesBlur);
    ShowBlur(BladesBlur1);
}

void simpleHeliPropeller::ShowBlur(si::ObjectRef& disc) {
    // Both discs are optional, so an unset one is skipped without a message.
    if (!disc) return;
    // The alpha is the engine ratio less 0.2: 0.8 at full force and 0.3 at half.
    if (auto* r = disc->get_component<si::Renderer>())
        r->material().set_color(si::Color{0.0f, 0.0f, 0.0f, _heliEngineForceValue - 0.2f});
}

void simpleHeliPropeller::on_trigger_stay(si::Collider& other) {
    // Other trigger volumes are not solid and must not count as a strike.
    if (other.is_trigger) return;
    if (_heliEngineForceValue > 0.3f) {
        _hit = true;
        StartSparks();
        // Something without a physics body gives the full strike force of 10, while a light body
        // gives its mass, so a mass of 4 spins the vehicle less. Contact renews the value, so the
        // fading shows only after it ends.
        si::PhysicsBody* body = other.attached_body();
        if (!body)
            _hitForce = 10;
        else if (body->mass < 10)
            _hitForce = body->mass;
        if (body) {
            // Both pushes scale with the engine ratio: at 0.8 the body gets 80 towards the rotor's
            // left and 80 upwards.
            body->add_force(-transform().right() * _heliEngineForceValue * 100.0f);
            body->add_force(si::Vec3(0.0f, 1.0f, 0.0f) * _heliEngineForceValue * 100.0f);
        }
    }
    if (_heliEngineForceValue < 0.5f) StopSparks();
}

void simpleHeliPropeller::on_trigger_leave(si::Collider& other) {
    if (other.is_trigger) return;
    // If another solid is still inside, its next on_trigger_stay can set the flag again.
    _hit = false;
    StopSparks();
}

void simpleHeliPropeller::on_contact_enter(const si::Contact& contact) {
    MoveSparks(contact);
}

void simpleHeliPropeller::on_contact_stay(const si::Contact& contact) {
    MoveSparks(contact);
}

void simpleHeliPropeller::MoveSparks(const si::Contact& contact) {
    // A contact without points leaves the sparks where they were.
    if (!contact.points.empty()) HitParticles->transform().set_position(contact.points.front().point);
}

void simpleHeliPropeller::StartSparks() {
    auto* sparks = HitParticles->get_component<si::ParticleSystem>();
    if (!sparks) {
        // Called again and again while a solid stays inside, so the error is logged only once per
        // rotor.
        if (!sparks_missing_reported_)
            si::log_error("{}: HitParticles \"{}\" carries no ParticleSystem", describe_owner(*this),
                          HitParticles->path());
        sparks_missing_reported_ = true;
        return;
    }
    // Play restarts a system; sparks already flying keep going.
    if (!sparks->is_playing()) sparks->Play();
}

void simpleHeliPropeller::StopSparks() {
    if (auto* sparks = HitParticles->get_component<si::ParticleSystem>()) sparks->Stop();
}

}  // namespace game
