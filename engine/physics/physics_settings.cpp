/*
 * Copies scene-authored settings into the PhysicsWorld, prints collision reports to the log, and
 * registers the physics component types. Settings travel one way, when the component is enabled,
 * so changing a field later has no effect until the next enable. Reports arrive from the world's
 * queue after a step, or when a collider leaves.
 */
#include "engine/physics/physics_settings.h"

#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/trigger_logger.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"

namespace si {

void PhysicsSettings::describe(TypeBuilder<PhysicsSettings>& t) {
    t.field("gravity", &PhysicsSettings::gravity).about("world gravity, metres per second squared");
    t.field("queries_hit_triggers", &PhysicsSettings::queries_hit_triggers)
        .about("whether rays and overlap queries meet trigger colliders unless they say");
    t.field("ignore_collisions", &PhysicsSettings::ignore_collisions)
        .about("pairs of layer names that never collide nor report; an unknown name is a warning");
}

void PhysicsSettings::on_enabled() {
    PhysicsWorld& p = world().system<PhysicsWorld>();
    // Wakes the moving bodies already in the world; bodies built later read the stored value.
    p.set_gravity(gravity);
    p.set_queries_hit_triggers(queries_hit_triggers);
    for (size_t i = 0; i < ignore_collisions.size(); ++i) {
        const LayerPair& pair = ignore_collisions[i];
        auto a = layer_from_name(pair.a), b = layer_from_name(pair.b);
        if (!a || !b) {
            // Names one layer per entry: b if a resolved, otherwise a, even when both are unknown.
            log_warning("PhysicsSettings on \"{}\": ignore_collisions[{}]: unknown layer \"{}\"",
                        object().path(), i, a ? pair.b : pair.a);
            continue;
        }
        // Only ever clears bits, so enabling again with a shorter list does not restore a dropped
        // pair. Each call also refreshes the filters of existing colliders and bodies.
        p.set_layer_collision(*a, *b, false);
    }
}

void TriggerLogger::describe(TypeBuilder<TriggerLogger>& t) {
    t.field("log_stay", &TriggerLogger::log_stay).about("also logs every stay report (one a step)");
    t.field("log_contacts", &TriggerLogger::log_contacts)
        .about("logs contact enters (and stays with log_stay)");
}

void TriggerLogger::on_trigger_enter(Collider& other) {
    log_info("{}: trigger enter: {}", object().path(), other.object().path());
}

void TriggerLogger::on_trigger_stay(Collider& other) {
    if (log_stay) log_info("{}: trigger stay: {}", object().path(), other.object().path());
}

// Also reported when either collider is removed from the world while the two overlap.
void TriggerLogger::on_trigger_leave(Collider& other) {
    log_info("{}: trigger leave: {}", object().path(), other.object().path());
}

void TriggerLogger::on_contact_enter(const Contact& contact) {
    if (log_contacts) log_info("{}: contact enter: {}", object().path(), contact.other->object().path());
}

void TriggerLogger::on_contact_stay(const Contact& contact) {
    // Needs both flags: log_stay alone gives trigger stays but no contact stays.
    if (log_contacts && log_stay)
        log_info("{}: contact stay: {}", object().path(), contact.other->object().path());
}

void register_physics_types() {
    TypeRegistry& r = TypeRegistry::global();
    r.add<Collider>();
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<MeshCollider>();
    // A mover is a Collider too; add_collider tells it apart by dynamic_cast.
    r.add<CharacterMover>();
    r.add<PhysicsBody>();
    r.add<PhysicsSettings>();
    r.add<TriggerLogger>();
}

}  // namespace si
