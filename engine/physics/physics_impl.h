#pragma once
// Internal to engine/physics: include it only from that folder's .cpp files (it pulls in Bullet,
// which must stay out of headers the rest of the engine includes).

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/layer_broadphase.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_tests.h"

namespace si {

class CharacterMover;
struct BodyRec;

inline btVector3 to_bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 from_bt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion to_bt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat from_bt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Bullet objects point back at these through their user pointer; the user index says which.
enum ProxyKind : int { kProxyCollider = 1, kProxyBody = 2 };

// The key that makes colliders of one body (or one character mover) never pair with each other.
inline constexpr uint32_t kMoverKeyBit = 0x80000000u;

struct ColliderRec : HotAllocated {
    // What the per-step sync reads of every collider comes first, so that it spans few cache lines.
    Collider* c = nullptr;
    SceneObject* object = nullptr;       // the collider's own object (kept here: the step reads it often)
    SceneObject* parent_seen = nullptr;  // the object's parent when the owner was found
    // Its own Bullet object, unless it is a child of its body's compound shape.
    std::unique_ptr<btCollisionObject> obj;
    Collider::ShapeCheck shape_check = nullptr;  // the collider's, taken when the shape was built
    uint32_t seen_version = ~0u;                 // of the object's transform, when the pose below was read
    int layer = 0;
    // A trigger that only a broadphase proxy represents, moved without turning, well inside its
    // leaf in the tree: its Bullet pose and bounds wait in pos for the next query or pair test.
    int deferred_slot = -1;  // in PhysicsImpl::deferred_colliders, or -1
    bool mover = false;
    bool trigger = false;
    bool rehome_pending = true;
    bool simulated = true;  // obj is in Bullet's world; a trigger's has only a broadphase proxy
    bool moved = true;      // its own object is awake for this step's narrow phase
    bool fresh = true;      // just made: stays awake for its first step even if it does not move
    bool room_known = false;
    Vec3 pos{0.0f};
    Quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    // Where pos may go (strictly between these) with its exact bounds still inside its leaf.
    Vec3 room_min{0.0f}, room_max{0.0f};
    // What the shape was built from.
    ShapeDesc desc;
    // A height field centres itself on its bounds: where that centre sits from the object's
    // origin, in the object's frame after scale (zero for every other shape).
    Vec3 shape_offset{0.0f};

    Ref<Collider> ref;
    uint32_t id = 0;

    // Owner: the nearest registered PhysicsBody or CharacterMover at or above the collider's object.
    BodyRec* body = nullptr;
    CharacterMover* owner_mover = nullptr;
    uint32_t owner_key = 0;  // 0: static scenery
    bool excluded = false;   // a mesh under a body: no part in the simulation
    bool warned_excluded = false;

    ScaledShape dims;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh_data;
    int grid_columns = 0;  // a height field's cells along x: hits name triangles as the list does

    int child_index = -1;
    btTransform rel = btTransform::getIdentity();  // as a compound child: pose in the body's frame
    uint32_t rel_version = ~0u;                    // of the object's transform, when rel was last checked

    SceneObject* owner_object() const;
    // Where its own Bullet object goes for a pose of its object.
    Vec3 object_centre(const ShapePose& p) const {
        const Vec3 c = shape_world_centre(desc, p);
        return shape_offset == Vec3(0.0f) ? c : c + rotate(p.rotation, shape_offset);
    }
    // The index of a mesh triangle a ray met at a world point, as the shape's triangle list
    // numbers it.
    int triangle_index(const btCollisionWorld::LocalShapeInfo* info, Vec3 at) const;
    btTransform world_transform() const;  // of the shape, as the simulation has it
};

struct BodyRec : HotAllocated {
    // What the per-step sync reads of every body comes first.
    PhysicsBody* b = nullptr;
    SceneObject* object = nullptr;              // the body's object (kept here: the step reads it often)
    std::unique_ptr<btCompoundShape> compound;  // before rb, which uses it, so that it goes after
    std::unique_ptr<btRigidBody> rb;
    uint32_t seen_version = ~0u;  // of the object's transform at the last sync
    int layer = 0;
    bool in_world = false;
    bool simulated = false;           // in Bullet's world; a query-only body has just a broadphase proxy
    bool children_elsewhere = false;  // some children are on objects below the body's own (as rebuilt)
    // What the simulation has, to notice field changes.
    bool kinematic = false;
    bool use_gravity = true;
    float mass = 1.0f;
    Vec3 com_local{0.0f};                    // in effect
    Vec3 auto_com_local{0.0f};               // from the colliders at the last rebuild
    Quat frame_rot{1.0f, 0.0f, 0.0f, 0.0f};  // kinematic: the rotation its Bullet basis was made from
    Vec3 pre_velocity{0.0f};
    // A query-only kinematic body that moves without turning keeps what Bullet would hold here
    // until a query or a read of the body needs Bullet's side: its pose, the pose of the last
    // step, and (in pre_velocity) the velocity between them.
    int deferred_slot = -1;         // in PhysicsImpl::deferred_bodies, or -1
    bool deferred_stepped = false;  // a step came since the last flush
    Vec3 deferred_origin{0.0f};
    Vec3 deferred_step_origin{0.0f};

    Vec3 last_pos{0.0f};  // object pose written or read at the last step (bodies that are not kinematic)
    Quat last_rot{1.0f, 0.0f, 0.0f, 0.0f};
    Ref<PhysicsBody> ref;
    uint32_t key = 0;
    bool needs_rebuild = true;
    std::vector<ColliderRec*> children;  // compound child i is children[i]; in id order
};

// One side of a possible pair, as the broadphase filter sees it.
struct PairSide {
    bool valid = false;
    uint32_t owner_key = 0;
    bool dynamic = false;
    bool trigger = false;
    int layer = 0;
};

enum class ReportKind : uint8_t { TriggerEnter, TriggerStay, TriggerLeave, ContactEnter, ContactStay };

struct PairState {
    uint64_t key = 0;          // (lower id << 32) | higher id
    ColliderRec* a = nullptr;  // lower id
    ColliderRec* b = nullptr;
    std::vector<ContactPoint> points;  // contacts: normals point towards a
};

struct Report {
    ReportKind kind;
    Ref<Collider> a, b;
    ObjectRef a_owner, b_owner;  // body objects that hear too (may equal the collider's own)
    std::vector<ContactPoint> points;
    Vec3 a_relative_velocity{0.0f};
};

struct SweepResult {
    bool hit = false;
    float fraction = 1.0f;
    Vec3 normal{0.0f};
    Vec3 point{0.0f};
    ColliderRec* rec = nullptr;
};

// Records by id, in id order: a sorted vector, so the per-step passes walk memory in a line.
template <typename T>
class IdTable {
public:
    using Entry = std::pair<uint32_t, std::unique_ptr<T>>;
    void insert(uint32_t id, std::unique_ptr<T> p) {
        auto it = std::lower_bound(v_.begin(), v_.end(), id,
                                   [](const Entry& e, uint32_t k) { return e.first < k; });
        v_.insert(it, Entry{id, std::move(p)});
    }
    void erase(uint32_t id) {
        auto it = std::lower_bound(v_.begin(), v_.end(), id,
                                   [](const Entry& e, uint32_t k) { return e.first < k; });
        if (it != v_.end() && it->first == id) v_.erase(it);
    }
    size_t size() const { return v_.size(); }
    void clear() { v_.clear(); }
    auto begin() { return v_.begin(); }
    auto end() { return v_.end(); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }
    T* at(size_t i) const { return v_[i].second.get(); }

private:
    std::vector<Entry> v_;
};

struct PhysicsImpl {
    explicit PhysicsImpl(PhysicsWorld& owner);
    ~PhysicsImpl();

    PhysicsWorld& owner;
    World& world;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<LayerBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dyn;
    std::unique_ptr<btOverlapFilterCallback> filter;

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queries_hit_triggers = true;
    bool auto_sync = false;
    std::array<uint32_t, 32> layer_rows;  // bit b of row a: layers a and b collide
    uint32_t next_collider_id = 0;
    uint32_t next_body_key = 0;

    IdTable<ColliderRec> colliders;  // by id
    IdTable<BodyRec> bodies;         // by key
    bool structure_dirty = false;

    // Trigger pairs of primitive shapes are decided by our own exact tests during Bullet's pair
    // pass (see the near callback); meshes go through Bullet's contact manifolds.
    std::vector<std::pair<ColliderRec*, ColliderRec*>> trigger_hits;
    std::vector<PairState> triggers;  // overlapping now, by key
    std::vector<PairState> contacts;  // touching now, by key
    std::deque<Report> queue;
    std::vector<BodyRec*> dynamic_bodies;  // in the world and not kinematic, as the last step began
    // Records whose Bullet side waits (a slot is null once its record flushed or left).
    std::vector<BodyRec*> deferred_bodies;
    std::vector<ColliderRec*> deferred_colliders;
    // The filter of the query running now, when it is a ray or overlap query of ours.
    struct QueryFilter {
        uint32_t mask = 0;
        bool triggers = false;
    };
    std::optional<QueryFilter> running_query;
    bool delivering = false;
    double step_dt = 0.02;

    // Structure.
    ColliderRec* rec_of(const Collider& c) const { return static_cast<ColliderRec*>(c.record_); }
    BodyRec* rec_of(const PhysicsBody& b) const { return static_cast<BodyRec*>(b.record_); }
    void mark_subtree_for_rehome(SceneObject& root);
    void ensure_structure();
    void rehome(ColliderRec& r);
    void find_owner(ColliderRec& r);
    void detach(ColliderRec& r);
    void attach(ColliderRec& r);
    void build_shape(ColliderRec& r);
    void build_height_field(ColliderRec& r);
    void create_own_object(ColliderRec& r);
    void remove_own_object(ColliderRec& r);
    void take_body_out(BodyRec& b);
    // A kinematic body on a layer that meets nothing: it stays out of Bullet's step.
    bool query_only(const BodyRec& b) const;
    void enter_world(BodyRec& b);
    void leave_world(BodyRec& b);
    void rebuild_body(BodyRec& b);
    void apply_body_flags(BodyRec& b);
    btTransform body_frame(const BodyRec& b) const;  // from the object's pose now
    btTransform child_rel(const BodyRec& b, const ColliderRec& r) const;
    void drop_pairs_of(ColliderRec& r, bool report);

    // Per step and per sync.
    // Pushes moved objects into the simulation. Right before a step, bounds of awake objects are
    // left to the step; for queries they are refreshed here.
    void sync_poses(bool before_step = false);
    // A kinematic body follows its object; one that does not move, or that nothing can meet,
    // skips Bullet's kinematic update.
    // moved_since: its object's transform changed since the last sync.
    void sync_body(BodyRec& b, bool before_step);
    void sync_kinematic(BodyRec& b, bool before_step, bool moved_since);
    // Sets a kinematic body's Bullet pose from its object; whether that changed it.
    bool place_kinematic(BodyRec& b);
    // Keeps a query-only body's step in its record; false when it must go to Bullet now (it turned).
    bool defer_kinematic(BodyRec& b);
    // Keeps a trigger's move in its record; false when it must go to Bullet now.
    bool defer_trigger(ColliderRec& r, Vec3 centre, Quat rot);
    // Measures how far a trigger can move before it leaves its leaf in the broadphase.
    void measure_room(ColliderRec& r);
    // Writes what waits into Bullet: before queries, pair tests, reads and structural changes.
    void flush_body(BodyRec& b);
    void flush_collider(ColliderRec& r);
    void flush_deferred();
    // Before one of our own queries: only what it could accept is written; the rest keeps waiting.
    void flush_deferred_for(const QueryFilter& f);
    // Forgets what waited: the object is about to be written in full or removed.
    void drop_deferred(ColliderRec& r);
    // Forces, impulses and drag of a step, right before it.
    void apply_forces(BodyRec& b, float step);
    static void drop_pending(PhysicsBody& pb);  // the forces and impulses given since the last step
    void write_back();
    void gather();
    void run_queue();
    void deliver(const Report& rep);
    void deliver_side(const Report& rep, bool a_side);

    // Filtering.
    bool layers_collide(int a, int b) const { return (layer_rows[a & 31] >> (b & 31)) & 1u; }
    // The broadphase keeps a layer bit and the layer's row in each proxy, so most pairs the
    // matrix forbids are turned away without looking at our records.
    int layer_group(int layer) const { return int(1u << (layer & 31)); }
    int layer_mask_of(int layer) const { return int(layer_rows[layer & 31]); }
    void refresh_filter(btCollisionObject* o, int layer);
    void refresh_filter(ColliderRec& r, int layer);
    PairSide side_of(const btCollisionObject* o) const;
    bool pair_allowed(const PairSide& a, const PairSide& b) const;
    ColliderRec* resolve(const btCollisionObject* o, int child_index) const;
    // For queries: can this Bullet object hold a collider the query accepts?
    bool query_accepts(const btCollisionObject* o, uint32_t mask, bool hit_triggers) const;
    bool query_accepts(const ColliderRec& r, uint32_t mask, bool hit_triggers) const;
    bool rec_contains(const ColliderRec& r, Vec3 p) const;
    WorldShape world_shape(const ColliderRec& r) const;
    // For the near callback: decides a trigger pair itself; false when Bullet must (a mesh).
    bool test_trigger_pair(const btCollisionObject* a, const btCollisionObject* b);
    bool pair_reportable(const ColliderRec& a, const ColliderRec& b) const {
        return &a != &b && !a.excluded && !b.excluded && (a.owner_key == 0 || a.owner_key != b.owner_key) &&
               layers_collide(a.layer, b.layer);
    }
    bool hit_triggers(QueryTriggers q) const {
        return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && queries_hit_triggers);
    }

    // Character movers.
    SweepResult sweep(const ColliderRec& mover, const btConvexShape& shape, Vec3 from, Vec3 to) const;
    Vec3 depenetrate(const ColliderRec& mover, Vec3 centre) const;
    // The surface straight below a point just off a touched point (by `offset` sideways): an
    // edge's contact normal leans, the faces either side of it do not.
    struct Surface {
        bool hit = false;
        Vec3 normal{0.0f};
        float height = 0;
    };
    Surface surface_below(const ColliderRec& mover, Vec3 point, Vec3 offset) const;
    bool mover_ignores(const ColliderRec& mover, const btCollisionObject* o) const;
    // Sets the pose of a collider's own object. Bounds are refreshed at once unless the step that
    // follows does it anyway (objects awake for it).
    void place_own_object(ColliderRec& r, Vec3 centre, Quat rot, bool refresh_bounds = true);
};

}  // namespace si
