#pragma once
// Internal to the engine: how colliders, bodies and character movers join and leave a physics
// world, and the way into its Bullet side. Game code and tests never call these; the public
// surface of a physics world is physics_world.h.

#include "engine/physics/physics_world.h"

class btRigidBody;

namespace si {

struct PhysicsRegistry {
    static void add_collider(PhysicsWorld& w, Collider& c);
    static void remove_collider(PhysicsWorld& w, Collider& c);
    // Destroyed without lifecycle calls: no reports.
    static void forget_collider(PhysicsWorld& w, Collider& c);
    // Reports still waiting for a collider that is being destroyed go out now, while it exists.
    static void collider_destroyed(PhysicsWorld& w, Collider& c);
    static void add_body(PhysicsWorld& w, PhysicsBody& b);
    static void remove_body(PhysicsWorld& w, PhysicsBody& b);
    static void forget_body(PhysicsWorld& w, PhysicsBody& b);
    static PhysicsImpl& impl(PhysicsWorld& w) { return *w.impl_; }
    // A body's Bullet object with everything the physics world held back written into it.
    static btRigidBody* bullet_body(const PhysicsBody& b);
};

}  // namespace si
