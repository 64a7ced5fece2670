#pragma once
// The physics world of a running game (Bullet underneath; its headers stay in the .cpp files).
// Created on first use: world.system<PhysicsWorld>(); colliders and bodies create it themselves.
//
// Each physics step (World::step calls physics_step after every component's on_physics_step):
//   1. moved objects are pushed into the simulation (kinematic bodies, static and trigger
//      colliders, teleported dynamic bodies), and pending forces are applied;
//   2. the simulation advances one fixed step (no sub-steps, no interpolation);
//   3. dynamic bodies write their pose back to their objects;
//   4. overlaps and contacts are gathered, compared with the step before, and only then reported:
//      trigger enter / stay / leave and contact enter / stay, ordered by the colliders' ids.
//
// Which pairs report: at least one side moves with a physics body or is (or sits under) a
// character mover; two static colliders never report. Trigger pairs report when the shapes
// overlap; contact pairs need a dynamic body on one side. Colliders of one body never pair.
// Each collider reports on its own. A report goes to every enabled component of the collider's
// own object and, when the collider sits on a child of its body's object, of the body's object too.
//
// Between steps the simulation holds the poses of the last step (and of the last character
// moves): queries do not see objects moved by hand since then unless sync_transforms() is called
// or auto_sync_transforms is on.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"

namespace si {

class Collider;
class PhysicsBody;
class CharacterMover;
struct PhysicsImpl;

class PhysicsWorld : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    int order() const override { return -100; }  // bodies are written back before other systems step
    void physics_step(double step) override;
    void object_destroyed(SceneObject& object) override;

    World& world() const { return world_; }

    // World gravity, m/s²; (0, -9.81, 0) by default.
    Vec3 gravity() const;
    void set_gravity(Vec3 g);

    // Whether queries meet trigger colliders when they don't say (QueryTriggers::UseGlobal). On by default.
    bool queries_hit_triggers() const;
    void set_queries_hit_triggers(bool hit);

    // The layer matrix: whether colliders on layers a and b collide and report at all. Every pair
    // of layers does by default. Queries use masks instead and ignore this.
    void set_layer_collision(int a, int b, bool collide);
    bool layers_collide(int a, int b) const;

    // Queries. direction need not be unit; a zero direction meets nothing. Colliders that contain
    // the origin are not met. mask selects layers (bit n = layer n).
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr, float max_distance = kInfinity,
                 uint32_t mask = kDefaultRaycastMask, QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool linecast(Vec3 from, Vec3 to, RaycastHit* hit = nullptr, uint32_t mask = kDefaultRaycastMask,
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider the ray meets, nearest first, one hit per collider.
    std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                                        uint32_t mask = kDefaultRaycastMask,
                                        QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Colliders overlapping the sphere, in the order of their ids.
    std::vector<Collider*> overlap_sphere(Vec3 centre, float radius, uint32_t mask = kDefaultRaycastMask,
                                          QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Pushes every object moved by hand since the last step into the simulation now.
    void sync_transforms();
    // When on, every query syncs first (costs a pass over all colliders per query). Off by default.
    void set_auto_sync_transforms(bool on);
    bool auto_sync_transforms() const;

    // Every registered collider, in id order (navigation reads the static ones).
    std::vector<Collider*> colliders() const;
    size_t body_count() const;

private:
    friend struct PhysicsRegistry;  // colliders and bodies join and leave through it
    World& world_;
    std::unique_ptr<PhysicsImpl> impl_;
};

// Describes the physics module's component types to the type registry. Safe to call more than once.
void register_physics_types();

}  // namespace si
