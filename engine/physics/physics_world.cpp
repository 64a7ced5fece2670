#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/physics_registry.h"
#include "engine/scene/world.h"

namespace si {

namespace {

// Solid pairs count as touching up to this gap: resting bodies hover about this close.
constexpr float kContactDistance = 0.01f;

// A trigger whose move is held back stays at least this far inside its leaf's bounds, well above
// the rounding of the bounds Bullet would work out at its new place.
constexpr float kLeafRoomSlack = 0.01f;

class FilterCallback : public btOverlapFilterCallback {
public:
    explicit FilterCallback(const PhysicsImpl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return impl_.pair_allowed(impl_.side_of(o0), impl_.side_of(o1));
    }

private:
    const PhysicsImpl& impl_;
};

// Bullet calls this for every pair of overlapping bounds in each step. Trigger pairs of primitive
// shapes are answered by an exact test (also while both sides sleep, so that nothing goes stale);
// the rest take Bullet's usual path.
class Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, PhysicsImpl& impl)
        : btCollisionDispatcher(config), impl_(impl) {
        setNearCallback(&Dispatcher::near);
    }

private:
    static void near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto& self = static_cast<Dispatcher&>(d);
        auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        // A trigger's held-back pose goes to Bullet before anything tests it.
        for (const btCollisionObject* o : {o0, o1})
            if (o->getUserIndex() == kProxyCollider)
                self.impl_.flush_collider(*static_cast<ColliderRec*>(o->getUserPointer()));
        if (self.impl_.test_trigger_pair(o0, o1)) return;
        defaultNearCallback(pair, d, info);
    }
    PhysicsImpl& impl_;
};

uint64_t pair_key(const ColliderRec& a, const ColliderRec& b) {
    uint32_t lo = std::min(a.id, b.id), hi = std::max(a.id, b.id);
    return (uint64_t(lo) << 32) | hi;
}

float volume_of(const ColliderRec& r) {
    switch (r.desc.kind) {
        case ShapeKind::Box:
            return 8.0f * r.dims.half_extents.x * r.dims.half_extents.y * r.dims.half_extents.z;
        case ShapeKind::Sphere:
            return 4.0f / 3.0f * pi * r.dims.radius * r.dims.radius * r.dims.radius;
        case ShapeKind::Capsule:
            return pi * r.dims.radius * r.dims.radius *
                   (2.0f * r.dims.half_straight + 4.0f / 3.0f * r.dims.radius);
        case ShapeKind::Mesh:
            return 0.0f;
    }
    return 0.0f;
}

// Asks for the first cache lines of a record that a pass is about to read.
void prefetch_lines(const void* p, int lines) {
    if (!p) return;
    const char* at = static_cast<const char*>(p);
    for (int i = 0; i < lines; ++i) __builtin_prefetch(at + 64 * i);
}

bool near(const btTransform& a, const btTransform& b) {
    const float eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(qa.dot(qb)) > 1.0f - 1e-9f;
}

}  // namespace

// ----- records -----

SceneObject* ColliderRec::owner_object() const {
    if (body) return &body->b->object();
    if (owner_mover) return &owner_mover->object();
    return &c->object();
}

int ColliderRec::triangle_index(const btCollisionWorld::LocalShapeInfo* info, Vec3 at) const {
    if (!info) return -1;
    if (grid_columns == 0 || !obj) return info->m_triangleIndex;
    // A height field's ray names the cell (column, row) only; which of its two triangles was met
    // follows from where in the cell the point lies: the first has the far corner along z.
    const int column = info->m_shapePart, row = info->m_triangleIndex;
    const btVector3 local = obj->getWorldTransform().invXform(to_bt(at));
    const btVector3& scaling = shape->getLocalScaling();
    const float across = local.x() / scaling.x() + 0.5f * float(grid_columns) - float(column);
    const float along = local.z() / scaling.z() + 0.5f * float(desc.height_grid->rows) - float(row);
    return (row * grid_columns + column) * 2 + (along >= across ? 0 : 1);
}

btTransform ColliderRec::world_transform() const {
    if (obj) return obj->getWorldTransform();
    if (body && body->rb) return body->rb->getWorldTransform() * rel;
    return btTransform::getIdentity();
}

// ----- the impl -----

PhysicsImpl::PhysicsImpl(PhysicsWorld& o) : owner(o), world(o.world()) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), *this);
    // A moving proxy looks for new pairs each time it leaves its fattened bounds. Bullet's usual
    // 5 cm makes walkers (a centimetre a step) and their large vision volumes do that every few
    // steps; 50 cm (and a tenth of the longest side for large volumes) costs a few more candidate
    // pairs, which the layer filter and the exact trigger tests turn away cheaply.
    broadphase = std::make_unique<LayerBroadphase>(0.5f);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    config.get());
    dyn->setGravity(to_bt(gravity));
    // Objects that did not move keep their bounds; the ones we move are updated by hand.
    dyn->setForceUpdateAllAabbs(false);
    filter = std::make_unique<FilterCallback>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    broadphase->set_before_query(
        [](void* impl) {
            auto& m = *static_cast<PhysicsImpl*>(impl);
            if (m.running_query)
                m.flush_deferred_for(*m.running_query);
            else
                m.flush_deferred();
        },
        this);
    layer_rows.fill(0xffffffffu);
}

PhysicsImpl::~PhysicsImpl() {
    // Components that destroyed themselves have already left (their destructors forget them);
    // those still here are told that this world is gone.
    for (auto& [id, r] : colliders) {
        if (r->obj) remove_own_object(*r);
        r->c->physics_ = nullptr;
        r->c->record_ = nullptr;
    }
    for (auto& [k, b] : bodies) {
        leave_world(*b);
        b->b->physics_ = nullptr;
        b->b->record_ = nullptr;
    }
    bodies.clear();
    colliders.clear();
}

PairSide PhysicsImpl::side_of(const btCollisionObject* o) const {
    PairSide s;
    if (o->getUserIndex() == kProxyBody) {
        auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        s.valid = !b->children.empty();
        s.owner_key = b->key;
        s.dynamic = !b->kinematic;
        s.layer = b->layer;
    } else if (o->getUserIndex() == kProxyCollider) {
        auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
        s.valid = true;
        s.owner_key = r->owner_key;
        s.dynamic = r->body && !r->body->kinematic;
        s.trigger = r->trigger;
        s.layer = r->layer;
    }
    return s;
}

bool PhysicsImpl::pair_allowed(const PairSide& a, const PairSide& b) const {
    if (!a.valid || !b.valid) return false;
    if (a.owner_key != 0 && a.owner_key == b.owner_key) return false;
    if (a.owner_key == 0 && b.owner_key == 0) return false;  // static against static
    if (!layers_collide(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) return true;
    return a.dynamic || b.dynamic;  // kinematic things and movers push nothing that cannot move
}

void PhysicsImpl::refresh_filter(btCollisionObject* o, int layer) {
    if (btBroadphaseProxy* h = o->getBroadphaseHandle()) {
        h->m_collisionFilterGroup = layer_group(layer);
        h->m_collisionFilterMask = layer_mask_of(layer);
    }
    dyn->refreshBroadphaseProxy(o);
}

void PhysicsImpl::refresh_filter(ColliderRec& r, int layer) {
    // Bullet makes the proxy again from the object's pose and bounds.
    flush_collider(r);
    r.room_known = false;
    refresh_filter(r.obj.get(), layer);
}

ColliderRec* PhysicsImpl::resolve(const btCollisionObject* o, int child_index) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kProxyCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kProxyBody) {
        auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        if (child_index >= 0 && size_t(child_index) < b->children.size()) return b->children[child_index];
        if (b->children.size() == 1) return b->children[0];
    }
    return nullptr;
}

WorldShape PhysicsImpl::world_shape(const ColliderRec& r) const {
    const btTransform t = r.world_transform();
    return placed_shape(r.desc.kind, r.desc.axis, r.dims, from_bt(t.getOrigin()), from_bt(t.getRotation()));
}

bool PhysicsImpl::test_trigger_pair(const btCollisionObject* o0, const btCollisionObject* o1) {
    // Triggers always have an object of their own; a body's compound holds only solid shapes.
    auto trigger_of = [](const btCollisionObject* o) -> ColliderRec* {
        if (o->getUserIndex() != kProxyCollider) return nullptr;
        auto* r = static_cast<ColliderRec*>(o->getUserPointer());
        return r->trigger ? r : nullptr;
    };
    ColliderRec* t0 = trigger_of(o0);
    ColliderRec* t1 = trigger_of(o1);
    if (!t0 && !t1) return false;
    ColliderRec* trig = t0 ? t0 : t1;
    const btCollisionObject* other = t0 ? o1 : o0;
    if (trig->desc.kind == ShapeKind::Mesh) return false;
    ColliderRec* single = nullptr;
    const std::vector<ColliderRec*>* many = nullptr;
    if (other->getUserIndex() == kProxyCollider) {
        single = static_cast<ColliderRec*>(other->getUserPointer());
        if (single->desc.kind == ShapeKind::Mesh) return false;
    } else if (other->getUserIndex() == kProxyBody) {
        many = &static_cast<const BodyRec*>(other->getUserPointer())->children;
    } else {
        return true;  // nothing of ours: nothing to report
    }
    const WorldShape ts = world_shape(*trig);
    auto test = [&](ColliderRec* o) {
        if (pair_reportable(*trig, *o) && shapes_overlap(ts, world_shape(*o)))
            trigger_hits.emplace_back(trig, o);
    };
    if (single) test(single);
    if (many)
        for (ColliderRec* c : *many) test(c);
    return true;
}

void PhysicsImpl::mark_subtree_for_rehome(SceneObject& root) {
    for (Collider* c : root.get_components_in_children<Collider>(true))
        if (ColliderRec* r = rec_of(*c)) {
            r->rehome_pending = true;
            structure_dirty = true;
        }
}

void PhysicsImpl::ensure_structure() {
    if (!structure_dirty) return;
    for (auto& [id, r] : colliders)
        if (r->rehome_pending) rehome(*r);
    for (auto& [k, b] : bodies)
        if (b->needs_rebuild) rebuild_body(*b);
    structure_dirty = false;
}

void PhysicsImpl::find_owner(ColliderRec& r) {
    r.body = nullptr;
    r.owner_mover = nullptr;
    r.owner_key = 0;
    r.parent_seen = r.c->object().parent();
    if (r.mover) {
        r.owner_mover = static_cast<CharacterMover*>(r.c);
        r.owner_key = kMoverKeyBit | r.id;
        return;
    }
    for (SceneObject* o = &r.c->object(); o; o = o->parent()) {
        for (auto& comp : o->components()) {
            if (auto* b = dynamic_cast<PhysicsBody*>(comp.get()); b && rec_of(*b)) {
                r.body = rec_of(*b);
                r.owner_key = r.body->key;
                return;
            }
        }
        for (auto& comp : o->components()) {
            if (auto* m = dynamic_cast<CharacterMover*>(comp.get()); m && m != r.c && m->registered()) {
                r.owner_mover = m;
                r.owner_key = kMoverKeyBit | m->physics_id();
                return;
            }
        }
    }
}

void PhysicsImpl::rehome(ColliderRec& r) {
    r.rehome_pending = false;
    detach(r);
    find_owner(r);
    attach(r);
}

void PhysicsImpl::detach(ColliderRec& r) {
    if (r.obj) remove_own_object(r);
    if (r.body) {
        auto& ch = r.body->children;
        auto it = std::find(ch.begin(), ch.end(), &r);
        if (it != ch.end()) {
            ch.erase(it);
            take_body_out(*r.body);
        }
    }
    r.child_index = -1;
    r.excluded = false;
}

void PhysicsImpl::attach(ColliderRec& r) {
    build_shape(r);
    if (r.body && !r.trigger) {
        if (r.desc.kind == ShapeKind::Mesh) {
            r.excluded = true;
            if (!r.warned_excluded) {
                r.warned_excluded = true;
                log_warning(
                    "MeshCollider on \"{}\": a triangle mesh cannot move with the PhysicsBody on \"{}\"; "
                    "it is left out",
                    r.c->object().path(), r.body->b->object().path());
            }
            return;
        }
        auto& ch = r.body->children;
        ch.insert(std::upper_bound(ch.begin(), ch.end(), &r,
                                   [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; }),
                  &r);
        take_body_out(*r.body);
        return;
    }
    create_own_object(r);
}

void PhysicsImpl::build_shape(ColliderRec& r) {
    r.desc = r.c->shape();
    r.shape_check = r.c->shape_check();
    ShapePose p = r.c->pose();
    r.scale = p.scale;
    r.dims = scaled_shape(r.desc, r.scale);
    r.trigger = !r.mover && r.c->is_trigger;
    r.layer = r.c->object().layer();
    r.mesh_data.reset();
    r.shape_offset = Vec3(0.0f);
    r.grid_columns = 0;
    switch (r.desc.kind) {
        case ShapeKind::Box: {
            Vec3 h = glm::max(r.dims.half_extents, Vec3(1e-3f));
            auto box = std::make_unique<btBoxShape>(to_bt(h));
            // Bullet keeps the margin inside the box; a thin box needs a thinner margin.
            box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
            r.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            r.shape = std::make_unique<btSphereShape>(std::max(r.dims.radius, 1e-3f));
            break;
        case ShapeKind::Capsule: {
            float rad = std::max(r.dims.radius, 1e-3f), straight = 2.0f * r.dims.half_straight;
            if (r.desc.axis == Axis::X)
                r.shape = std::make_unique<btCapsuleShapeX>(rad, straight);
            else if (r.desc.axis == Axis::Z)
                r.shape = std::make_unique<btCapsuleShapeZ>(rad, straight);
            else
                r.shape = std::make_unique<btCapsuleShape>(rad, straight);
            break;
        }
        case ShapeKind::Mesh: {
            if (r.desc.height_grid) {
                build_height_field(r);
                break;
            }
            std::vector<Vec3> tris = r.desc.triangles ? *r.desc.triangles : primitive_triangles(r.desc.mesh);
            r.mesh_data = std::make_unique<btTriangleMesh>();
            Vec3 s = glm::abs(r.scale);
            for (size_t i = 0; i + 2 < tris.size(); i += 3)
                r.mesh_data->addTriangle(to_bt(tris[i] * s), to_bt(tris[i + 1] * s), to_bt(tris[i + 2] * s));
            r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh_data.get(), true);
            break;
        }
    }
}

void PhysicsImpl::build_height_field(ColliderRec& r) {
    const HeightGrid& g = *r.desc.height_grid;
    const auto [lo, hi] = std::minmax_element(g.heights.begin(), g.heights.end());
    const float low = g.heights.empty() ? 0.0f : *lo, high = g.heights.empty() ? 0.0f : *hi;
    // Samples along x then rows along z, up is y; flipped quad edges give each cell the diagonal
    // and the triangle order of the triangle list.
    auto field = std::make_unique<btHeightfieldTerrainShape>(g.columns + 1, g.rows + 1, g.heights.data(), low,
                                                             high, 1, true);
    const Vec3 s = glm::abs(r.scale);
    field->setLocalScaling(btVector3(g.cell.x * s.x, s.y, g.cell.y * s.z));
    // Bullet puts the field's middle at its origin: the grid's middle, halfway up.
    const Vec3 middle(g.origin.x + 0.5f * g.cell.x * float(g.columns), 0.5f * (low + high),
                      g.origin.y + 0.5f * g.cell.y * float(g.rows));
    r.shape_offset = middle * s;
    r.grid_columns = g.columns;
    r.shape = std::move(field);
}

void PhysicsImpl::place_own_object(ColliderRec& r, Vec3 centre, Quat rot, bool refresh_bounds) {
    // Only this (and making the object) sets its pose, so its basis is r.rot's.
    btTransform t = r.obj->getWorldTransform();
    if (!same_bits(rot, r.rot)) {
        r.rot = rot;
        t.setRotation(to_bt(rot));
    }
    t.setOrigin(to_bt(centre));
    r.pos = centre;
    r.obj->setWorldTransform(t);
    // Queries between steps find objects through their bounds.
    if (refresh_bounds) dyn->updateSingleAabb(r.obj.get());
}

void PhysicsImpl::create_own_object(ColliderRec& r) {
    ShapePose p = r.c->pose();
    Vec3 centre = r.object_centre(p);
    r.rot = p.rotation;
    btTransform t(to_bt(r.rot), to_bt(centre));
    if (r.mover) {
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, r.shape.get(), btVector3(0, 0, 0));
        auto rb = std::make_unique<btRigidBody>(ci);
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->forceActivationState(DISABLE_DEACTIVATION);
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
        rb->setUserPointer(&r);
        rb->setUserIndex(kProxyCollider);
        dyn->addRigidBody(rb.get(), layer_group(r.layer), layer_mask_of(r.layer));
        r.simulated = true;
        r.obj = std::move(rb);
    } else {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(r.shape.get());
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        o->setWorldTransform(t);
        o->setUserPointer(&r);
        o->setUserIndex(kProxyCollider);
        if (r.trigger) {
            // A trigger has no part in Bullet's step but the pairs its broadphase proxy finds,
            // and the step's passes visit every object the world holds: it keeps only the proxy
            // (its bounds follow it in the sync).
            btVector3 mn, mx;
            r.shape->getAabb(t, mn, mx);
            o->setBroadphaseHandle(broadphase->createProxy(mn, mx, r.shape->getShapeType(), o.get(),
                                                           layer_group(r.layer), layer_mask_of(r.layer),
                                                           dispatcher.get()));
            r.simulated = false;
        } else {
            dyn->addCollisionObject(o.get(), layer_group(r.layer), layer_mask_of(r.layer));
            r.simulated = true;
        }
        // Awake for its first step, so it meets resting bodies too.
        o->setActivationState(ACTIVE_TAG);
        r.obj = std::move(o);
    }
    r.pos = centre;
    r.moved = true;
    r.fresh = true;
}

void PhysicsImpl::remove_own_object(ColliderRec& r) {
    drop_deferred(r);
    r.room_known = false;
    if (r.simulated) {
        dyn->removeCollisionObject(r.obj.get());
    } else if (btBroadphaseProxy* h = r.obj->getBroadphaseHandle()) {
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(h, dispatcher.get());
        broadphase->destroyProxy(h, dispatcher.get());
        r.obj->setBroadphaseHandle(nullptr);
    }
    r.obj.reset();
}

void PhysicsImpl::take_body_out(BodyRec& b) {
    leave_world(b);
    b.needs_rebuild = true;
    structure_dirty = true;
}

btTransform PhysicsImpl::body_frame(const BodyRec& b) const {
    const Transform& t = b.b->transform();
    Quat q = t.rotation();
    if (b.com_local == Vec3(0.0f)) return btTransform(to_bt(q), to_bt(t.position()));
    Vec3 com = t.position() + rotate(q, t.lossy_scale() * b.com_local);
    return btTransform(to_bt(q), to_bt(com));
}

btTransform PhysicsImpl::child_rel(const BodyRec& b, const ColliderRec& r) const {
    if (&r.c->object() == &b.b->object()) {
        // Same object: exact, so resting bodies never see a changed compound from rounding.
        Vec3 s = b.b->transform().lossy_scale();
        return btTransform(btQuaternion::getIdentity(), to_bt(s * (r.desc.centre - b.com_local)));
    }
    ShapePose p = r.c->pose();
    btTransform shape(to_bt(p.rotation), to_bt(shape_world_centre(r.desc, p)));
    return body_frame(b).inverse() * shape;
}

void PhysicsImpl::apply_body_flags(BodyRec& b) {
    PhysicsBody& pb = *b.b;
    float mass = pb.mass;
    if (!(mass > 0.0f)) {
        log_warning("PhysicsBody on \"{}\": mass {} is not above 0; 1 is used", pb.object().path(), mass);
        mass = 1.0f;
        pb.mass = 1.0f;
    }
    btRigidBody& rb = *b.rb;
    int flags = rb.getCollisionFlags();
    if (pb.is_kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
        // Forces given while it could still move are dropped: nothing pushes a kinematic body.
        drop_pending(pb);
    } else {
        btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
        if (!b.children.empty()) b.compound->calculateLocalInertia(mass, inertia);
        rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(mass, inertia);
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    }
    rb.updateInertiaTensor();
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(pb.use_gravity && !pb.is_kinematic ? to_bt(gravity) : btVector3(0, 0, 0));
    b.kinematic = pb.is_kinematic;
    b.mass = mass;
    b.use_gravity = pb.use_gravity;
}

void PhysicsImpl::rebuild_body(BodyRec& b) {
    b.needs_rebuild = false;
    leave_world(b);
    PhysicsBody& pb = *b.b;
    const Transform& t = pb.transform();
    b.layer = pb.object().layer();

    // Volume-weighted centre of the colliders, in the object's local space.
    Vec3 sum(0.0f);
    float total = 0.0f;
    for (ColliderRec* r : b.children) {
        float v = volume_of(*r);
        sum += v * shape_world_centre(r->desc, r->c->pose());
        total += v;
    }
    b.auto_com_local = total > 0.0f ? t.inverse_transform_point(sum / total) : Vec3(0.0f);
    b.com_local = pb.automatic_centre_of_mass ? b.auto_com_local : pb.centre_of_mass;

    auto compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
    b.children_elsewhere = false;
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderRec& r = *b.children[i];
        b.children_elsewhere = b.children_elsewhere || r.object != &pb.object();
        r.child_index = int(i);
        r.rel = child_rel(b, r);
        compound->addChildShape(r.rel, r.shape.get());
    }
    b.rb->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    apply_body_flags(b);

    btTransform frame = body_frame(b);
    b.rb->setWorldTransform(frame);
    b.rb->setInterpolationWorldTransform(frame);
    b.last_pos = t.position();
    b.last_rot = t.rotation();
    b.frame_rot = t.rotation();
    enter_world(b);
    if (!b.kinematic) b.rb->activate(true);
}

bool PhysicsImpl::query_only(const BodyRec& b) const {
    return b.kinematic && layer_mask_of(b.layer) == 0;
}

void PhysicsImpl::enter_world(BodyRec& b) {
    if (b.in_world) return;
    b.in_world = true;
    b.simulated = !query_only(b);
    if (b.simulated) {
        dyn->addRigidBody(b.rb.get(), layer_group(b.layer), layer_mask_of(b.layer));
        return;
    }
    // A kinematic body that nothing can meet needs no part in Bullet's step, whose passes visit
    // every object it holds: it has a broadphase proxy for queries only, and the sync keeps its
    // pose, bounds and velocity.
    btRigidBody& rb = *b.rb;
    btVector3 mn, mx;
    rb.getCollisionShape()->getAabb(rb.getWorldTransform(), mn, mx);
    rb.setBroadphaseHandle(broadphase->createProxy(mn, mx, rb.getCollisionShape()->getShapeType(), &rb,
                                                   layer_group(b.layer), layer_mask_of(b.layer),
                                                   dispatcher.get()));
    rb.forceActivationState(ISLAND_SLEEPING);
}

void PhysicsImpl::leave_world(BodyRec& b) {
    if (!b.in_world) return;
    flush_body(b);
    b.in_world = false;
    if (b.simulated) {
        dyn->removeRigidBody(b.rb.get());
        return;
    }
    btRigidBody& rb = *b.rb;
    if (btBroadphaseProxy* h = rb.getBroadphaseHandle()) {
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(h, dispatcher.get());
        broadphase->destroyProxy(h, dispatcher.get());
        rb.setBroadphaseHandle(nullptr);
    }
}

void PhysicsImpl::drop_pairs_of(ColliderRec& r, bool report) {
    auto drop = [&](std::vector<PairState>& pairs, bool is_trigger) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->a != &r && it->b != &r) {
                ++it;
                continue;
            }
            if (report && is_trigger) {
                Report rep{ReportKind::TriggerLeave,
                           Ref<Collider>(it->a->c),
                           Ref<Collider>(it->b->c),
                           ObjectRef(it->a->owner_object()),
                           ObjectRef(it->b->owner_object()),
                           {},
                           Vec3(0.0f)};
                queue.push_back(std::move(rep));
            }
            it = pairs.erase(it);
        }
    };
    drop(triggers, true);
    drop(contacts, false);
}

// ----- per step -----

void PhysicsImpl::sync_poses(bool before_step) {
    ensure_structure();
    const size_t count = colliders.size();
    for (size_t i = 0; i < count; ++i) {
        // The pass is bound by memory, not work: ask for records a few ahead early.
        if (i + 4 < count) {
            ColliderRec* ahead = colliders.at(i + 4);
            prefetch_lines(ahead->c, 2);
            prefetch_lines(ahead->object, 3);
            // Its own Bullet object's pose, proxy and activation (a trigger's usually waits).
            btCollisionObject* o = ahead->obj.get();
            if (o && !(ahead->trigger && !ahead->simulated)) prefetch_lines(o, 4);
        }
        if (i + 8 < count) prefetch_lines(colliders.at(i + 8), 3);
        ColliderRec& r = *colliders.at(i);
        Collider& c = *r.c;
        if (r.object->parent() != r.parent_seen) {
            r.rehome_pending = true;
            structure_dirty = true;
            continue;
        }
        // The pose is read again only when the object (or one above it) moved since the last
        // look; the shape fields can change any time and are compared every step.
        const uint32_t version = r.object->transform().version();
        const bool pose_may_differ = version != r.seen_version || r.fresh;
        ShapePose p;
        if (pose_may_differ && !r.obj && !r.mover) {
            // A shape of its body's compound: only its scale is looked at here (its place on the
            // body is checked with the body below).
            p.rotation = r.rot;
            p.scale = r.object->transform().lossy_scale();
        } else if (pose_may_differ) {
            p = r.mover ? c.pose() : Collider::pose_of(r.object->transform());
        } else {
            p.rotation = r.rot;
            p.scale = r.scale;
        }
        bool trig = !r.mover && c.is_trigger;
        if (trig != r.trigger || p.scale != r.scale || !r.shape_check(c, r.desc)) {
            r.rehome_pending = true;
            structure_dirty = true;
            continue;
        }
        r.seen_version = version;
        int layer = r.object->layer();
        if (layer != r.layer) {
            r.layer = layer;
            if (r.obj) refresh_filter(r, layer);
        }
        if (!r.obj) continue;
        Vec3 centre = pose_may_differ ? r.object_centre(p) : r.pos;
        if (r.mover) {
            // Set every step: the simulation reads a kinematic body's velocity from its motion.
            place_own_object(r, centre, p.rotation, !before_step);
        } else if (centre != r.pos || p.rotation != r.rot) {
            const bool deferrable =
                r.trigger && !r.simulated && r.desc.kind != ShapeKind::Mesh && layer_mask_of(r.layer) != 0;
            if (deferrable && before_step && defer_trigger(r, centre, p.rotation)) {
                r.moved = true;
                continue;
            }
            // Written in full below, so what waited is superseded.
            drop_deferred(r);
            btBroadphaseProxy* h = r.obj->getBroadphaseHandle();
            if (h && !LayerBroadphase::can_pair(h)) {
                // Nothing can meet it: no narrow phase, and its bounds wait for the next query.
                place_own_object(r, centre, p.rotation, false);
                broadphase->object_moved(h, dispatcher.get());
            } else {
                // Bullet's step brings the bounds of the awake objects it holds up to date.
                place_own_object(r, centre, p.rotation, !before_step || !r.simulated);
                r.obj->setActivationState(ACTIVE_TAG);
                r.moved = true;
                if (deferrable) measure_room(r);
            }
        } else if (r.fresh) {
            r.fresh = false;
        } else if (r.moved) {
            r.obj->setActivationState(ISLAND_SLEEPING);
            r.moved = false;
        }
    }
    ensure_structure();

    // Right before a step, the forces of each body go in while its records are at hand, and the
    // moving bodies are listed for the write back after it.
    if (before_step) dynamic_bodies.clear();
    const size_t body_count = bodies.size();
    for (size_t i = 0; i < body_count; ++i) {
        // As above: the records of bodies a few ahead are asked for early.
        if (i + 2 < body_count) prefetch_lines(bodies.at(i + 2)->object, 3);
        if (i + 4 < body_count) {
            BodyRec* ahead = bodies.at(i + 4);
            // The body's fields (the sync makes no call through the component).
            __builtin_prefetch(&ahead->b->mass);
            __builtin_prefetch(&ahead->b->centre_of_mass);
            // A query-only body's Bullet side usually waits.
            if (btRigidBody* rb = ahead->simulated ? ahead->rb.get() : nullptr) {
                prefetch_lines(rb, 4);
                __builtin_prefetch(&rb->getLinearVelocity());
            }
        }
        if (i + 8 < body_count) prefetch_lines(bodies.at(i + 8), 2);
        BodyRec& b = *bodies.at(i);
        if (!b.in_world) continue;
        sync_body(b, before_step);
        if (!before_step || !b.in_world) continue;
        apply_forces(b, float(step_dt));
        if (!b.kinematic) dynamic_bodies.push_back(&b);
    }
}

void PhysicsImpl::sync_body(BodyRec& b, bool before_step) {
    PhysicsBody& pb = *b.b;
    Vec3 want_com = pb.automatic_centre_of_mass ? b.auto_com_local : pb.centre_of_mass;
    if (pb.is_kinematic != b.kinematic || pb.mass != b.mass || pb.use_gravity != b.use_gravity ||
        want_com != b.com_local || b.object->layer() != b.layer) {
        rebuild_body(b);
        return;
    }
    bool moved_children = false;
    const uint32_t body_version = b.object->transform().version();
    const bool body_moved = body_version != b.seen_version;
    b.seen_version = body_version;
    // Children on the body's own object keep their place on it (a change of scale rebuilds it).
    if (b.children_elsewhere) {
        for (ColliderRec* r : b.children) {
            if (r->object == b.object) continue;
            // Only a move of the child or of the body can change where the child sits on it.
            const uint32_t child_version = r->object->transform().version();
            if (!body_moved && child_version == r->rel_version) continue;
            r->rel_version = child_version;
            btTransform rel = child_rel(b, *r);
            if (!near(rel, r->rel)) {
                r->rel = rel;
                b.compound->updateChildTransform(r->child_index, rel, false);
                moved_children = true;
            }
        }
    }
    if (moved_children) b.compound->recalculateLocalAabb();

    if (b.kinematic) {
        sync_kinematic(b, before_step, body_moved);
        return;
    }
    const Transform& t = b.object->transform();
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    if (pos != b.last_pos || rot != b.last_rot) {
        // Moved by hand: a teleport, keeping the velocity.
        btTransform frame = body_frame(b);
        b.rb->setWorldTransform(frame);
        b.rb->setInterpolationWorldTransform(frame);
        b.rb->activate(true);
        dyn->updateSingleAabb(b.rb.get());
    }
    b.last_pos = pos;
    b.last_rot = rot;
}

bool PhysicsImpl::place_kinematic(BodyRec& b) {
    // As body_frame, with the basis of the body's last pose kept while the rotation is the same;
    // written only where it differs.
    const Transform& t = b.b->transform();
    const Quat q = t.rotation();
    btRigidBody& rb = *b.rb;
    const btTransform& was = rb.getWorldTransform();
    bool moved = false;
    btTransform frame = was;
    if (!same_bits(q, b.frame_rot)) {
        b.frame_rot = q;
        const btMatrix3x3 basis(to_bt(q));
        if (!(basis == was.getBasis())) {
            frame.setBasis(basis);
            moved = true;
        }
    }
    const btVector3 origin = to_bt(
        b.com_local == Vec3(0.0f) ? t.position() : t.position() + rotate(q, t.lossy_scale() * b.com_local));
    if (!(origin == was.getOrigin())) {
        frame.setOrigin(origin);
        moved = true;
    }
    if (moved) rb.setWorldTransform(frame);
    return moved;
}

namespace {
// What Bullet's kinematic update works out, with the common case of no turn made exact.
void kinematic_velocity(const btTransform& from, const btTransform& to, btScalar dt, btVector3& lin,
                        btVector3& ang) {
    if (from.getBasis() == to.getBasis()) {
        lin = (to.getOrigin() - from.getOrigin()) / dt;
        ang.setValue(0, 0, 0);
        return;
    }
    btTransformUtil::calculateVelocity(from, to, dt, lin, ang);
}
}  // namespace

void PhysicsImpl::sync_kinematic(BodyRec& b, bool before_step, bool moved_since) {
    if (before_step && !b.simulated && defer_kinematic(b)) return;
    flush_body(b);
    btRigidBody& rb = *b.rb;
    // Nothing but this sets a kinematic body's pose, so an unmoved object means an unmoved body.
    const bool moved = moved_since && place_kinematic(b);
    const btTransform& frame = rb.getWorldTransform();
    btBroadphaseProxy* h = rb.getBroadphaseHandle();
    const btVector3 zero(0, 0, 0);
    if (h && !LayerBroadphase::can_pair(h)) {
        // Nothing can meet it, so Bullet need not step it: it sleeps, and its velocity (which
        // code reads) and its bounds (which queries read) are kept here.
        if (rb.getActivationState() != ISLAND_SLEEPING) rb.forceActivationState(ISLAND_SLEEPING);
        if (moved) broadphase->object_moved(h, dispatcher.get());
        if (before_step) {
            const btTransform& was = rb.getInterpolationWorldTransform();
            if (!(was == frame) || rb.getLinearVelocity() != zero || rb.getAngularVelocity() != zero) {
                btVector3 lin, ang;
                kinematic_velocity(was, frame, btScalar(step_dt), lin, ang);
                rb.setLinearVelocity(lin);
                rb.setAngularVelocity(ang);
                rb.setInterpolationWorldTransform(frame);
            }
        }
        return;
    }
    // Still since the last step, at rest and near nothing: it sleeps through Bullet's kinematic
    // update (which would find it at rest again) until it moves or something comes near.
    const bool still = !moved && rb.getInterpolationWorldTransform() == frame &&
                       rb.getLinearVelocity() == zero && rb.getAngularVelocity() == zero && h &&
                       LayerBroadphase::pair_count(h) == 0;
    const int want = still ? ISLAND_SLEEPING : DISABLE_DEACTIVATION;
    if (rb.getActivationState() != want) rb.forceActivationState(want);
    if (moved && !before_step) dyn->updateSingleAabb(&rb);
}

bool PhysicsImpl::defer_kinematic(BodyRec& b) {
    const Transform& t = b.object->transform();
    const Quat q = t.rotation();
    // A turn changes the basis, which Bullet's kinematic update handles: it goes there at once.
    if (!same_bits(q, b.frame_rot)) {
        flush_body(b);
        return false;
    }
    if (b.deferred_slot < 0) {
        const btRigidBody& rb = *b.rb;
        if (!(rb.getWorldTransform().getBasis() == rb.getInterpolationWorldTransform().getBasis()))
            return false;
        b.deferred_origin = from_bt(rb.getWorldTransform().getOrigin());
        b.deferred_step_origin = from_bt(rb.getInterpolationWorldTransform().getOrigin());
        b.deferred_slot = int(deferred_bodies.size());
        deferred_bodies.push_back(&b);
    }
    // What place_kinematic and Bullet's kinematic update would work out, with the same basis at
    // both ends (and so no angular velocity).
    const btVector3 origin = to_bt(
        b.com_local == Vec3(0.0f) ? t.position() : t.position() + rotate(q, t.lossy_scale() * b.com_local));
    b.pre_velocity = from_bt((origin - to_bt(b.deferred_step_origin)) / btScalar(step_dt));
    b.deferred_origin = from_bt(origin);
    b.deferred_step_origin = b.deferred_origin;
    b.deferred_stepped = true;
    return true;
}

void PhysicsImpl::flush_body(BodyRec& b) {
    if (b.deferred_slot < 0) return;
    deferred_bodies[size_t(b.deferred_slot)] = nullptr;
    b.deferred_slot = -1;
    btRigidBody& rb = *b.rb;
    btTransform frame = rb.getWorldTransform();
    if (!(frame.getOrigin() == to_bt(b.deferred_origin))) {
        frame.setOrigin(to_bt(b.deferred_origin));
        rb.setWorldTransform(frame);
        if (btBroadphaseProxy* h = rb.getBroadphaseHandle()) broadphase->object_moved(h, dispatcher.get());
    }
    if (b.deferred_stepped) {
        b.deferred_stepped = false;
        btTransform at_step = frame;
        at_step.setOrigin(to_bt(b.deferred_step_origin));
        rb.setInterpolationWorldTransform(at_step);
        rb.setLinearVelocity(to_bt(b.pre_velocity));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    if (rb.getActivationState() != ISLAND_SLEEPING) rb.forceActivationState(ISLAND_SLEEPING);
}

bool PhysicsImpl::defer_trigger(ColliderRec& r, Vec3 centre, Quat rot) {
    if (!r.room_known || !same_bits(rot, r.rot)) return false;
    for (int i = 0; i < 3; ++i)
        if (!(centre[i] > r.room_min[i] && centre[i] < r.room_max[i])) return false;
    r.pos = centre;
    if (r.deferred_slot < 0) {
        r.deferred_slot = int(deferred_colliders.size());
        deferred_colliders.push_back(&r);
    }
    return true;
}

void PhysicsImpl::measure_room(ColliderRec& r) {
    const btBroadphaseProxy* h = r.obj->getBroadphaseHandle();
    if (!h) return;
    btVector3 below, above;
    LayerBroadphase::room_in_leaf(h, below, above);
    r.room_min = r.pos - from_bt(below) + Vec3(kLeafRoomSlack);
    r.room_max = r.pos + from_bt(above) - Vec3(kLeafRoomSlack);
    r.room_known = true;
}

void PhysicsImpl::flush_collider(ColliderRec& r) {
    if (r.deferred_slot < 0) return;
    deferred_colliders[size_t(r.deferred_slot)] = nullptr;
    r.deferred_slot = -1;
    btTransform t = r.obj->getWorldTransform();
    t.setOrigin(to_bt(r.pos));
    r.obj->setWorldTransform(t);
    // Well inside its leaf: this sets its exact bounds and leaves the tree as it is.
    dyn->updateSingleAabb(r.obj.get());
    if (r.moved) r.obj->setActivationState(ACTIVE_TAG);
}

namespace {
// Flushes the records of a held-back list that `taken` picks; the others stay, in their order,
// with their slots renumbered.
template <typename Rec, typename Taken, typename Flush>
void flush_taken(std::vector<Rec*>& list, Taken taken, Flush flush) {
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Rec* r = list[i];
        if (!r) continue;
        if (taken(*r)) {
            flush(*r);
            continue;
        }
        r->deferred_slot = int(kept);
        list[kept++] = r;
    }
    list.resize(kept);
}
}  // namespace

void PhysicsImpl::flush_deferred() {
    const auto all = [](const auto&) { return true; };
    flush_taken(deferred_bodies, all, [&](BodyRec& b) { flush_body(b); });
    flush_taken(deferred_colliders, all, [&](ColliderRec& r) { flush_collider(r); });
}

void PhysicsImpl::flush_deferred_for(const QueryFilter& f) {
    // A body is taken when one of its colliders is.
    flush_taken(
        deferred_bodies,
        [&](const BodyRec& b) {
            return std::any_of(b.children.begin(), b.children.end(),
                               [&](const ColliderRec* r) { return query_accepts(*r, f.mask, f.triggers); });
        },
        [&](BodyRec& b) { flush_body(b); });
    flush_taken(
        deferred_colliders, [&](const ColliderRec& r) { return query_accepts(r, f.mask, f.triggers); },
        [&](ColliderRec& r) { flush_collider(r); });
}

void PhysicsImpl::drop_deferred(ColliderRec& r) {
    if (r.deferred_slot < 0) return;
    deferred_colliders[size_t(r.deferred_slot)] = nullptr;
    r.deferred_slot = -1;
}

void PhysicsImpl::drop_pending(PhysicsBody& pb) {
    pb.pending_force_ = pb.pending_torque_ = pb.pending_accel_ = pb.pending_angular_accel_ = Vec3(0.0f);
}

void PhysicsImpl::apply_forces(BodyRec& b, float step) {
    PhysicsBody& pb = *b.b;
    btRigidBody& rb = *b.rb;
    if (b.kinematic) {
        // Nothing pushes a kinematic body (forces given before it became one were dropped when it
        // was rebuilt as one; add_force ignores it). A held-back body's velocity is already there.
        if (b.deferred_slot < 0) b.pre_velocity = from_bt(rb.getLinearVelocity());
        return;
    }
    if (pb.pending_force_ != Vec3(0.0f) || pb.pending_torque_ != Vec3(0.0f) ||
        pb.pending_accel_ != Vec3(0.0f) || pb.pending_angular_accel_ != Vec3(0.0f)) {
        rb.activate(true);
        rb.applyCentralForce(to_bt(pb.pending_force_));
        rb.applyTorque(to_bt(pb.pending_torque_));
        rb.setLinearVelocity(rb.getLinearVelocity() + to_bt(pb.pending_accel_ * step));
        rb.setAngularVelocity(rb.getAngularVelocity() + to_bt(pb.pending_angular_accel_ * step));
        drop_pending(pb);
    }
    if (rb.isActive()) {
        float lin = 1.0f / (1.0f + std::max(0.0f, pb.drag) * step);
        float ang = 1.0f / (1.0f + std::max(0.0f, pb.angular_drag) * step);
        if (lin != 1.0f) rb.setLinearVelocity(rb.getLinearVelocity() * lin);
        if (ang != 1.0f) rb.setAngularVelocity(rb.getAngularVelocity() * ang);
    }
    b.pre_velocity = from_bt(rb.getLinearVelocity());
}

void PhysicsImpl::write_back() {
    for (BodyRec* bp : dynamic_bodies) {
        BodyRec& b = *bp;
        if (!b.rb->isActive()) continue;
        Transform& t = b.b->transform();
        const btTransform& wt = b.rb->getWorldTransform();
        Quat q = glm::normalize(from_bt(wt.getRotation()));
        Vec3 pos = from_bt(wt.getOrigin()) - rotate(q, t.lossy_scale() * b.com_local);
        t.set_rotation(q);
        t.set_position(pos);
        b.last_pos = t.position();
        b.last_rot = t.rotation();
    }
}

namespace {
struct Sample {
    uint64_t key;
    ColliderRec* a;
    ColliderRec* b;
    ContactPoint point;
};

Vec3 velocity_of(const ColliderRec& r) {
    if (r.body) return r.body->pre_velocity;
    if (r.owner_mover) return r.owner_mover->velocity();
    return Vec3(0.0f);
}
}  // namespace

void PhysicsImpl::gather() {
    std::vector<Sample> trig, touch;
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* c0 = resolve(o0, pt.m_index0);
            ColliderRec* c1 = resolve(o1, pt.m_index1);
            if (!c0 || !c1 || !pair_reportable(*c0, *c1)) continue;
            const bool is_trigger = c0->trigger || c1->trigger;
            const float d = pt.getDistance();
            if (is_trigger ? d >= 0.0f : d > kContactDistance) continue;
            Sample s{pair_key(*c0, *c1), c0, c1, {}};
            // Bullet's normal points from the second object towards the first.
            Vec3 normal = from_bt(pt.m_normalWorldOnB);
            if (c0->id > c1->id) {
                std::swap(s.a, s.b);
                normal = -normal;
            }
            s.point.point = (from_bt(pt.getPositionWorldOnA()) + from_bt(pt.getPositionWorldOnB())) * 0.5f;
            s.point.normal = normal;
            s.point.separation = d;
            (is_trigger ? trig : touch).push_back(s);
        }
    }
    for (auto [c0, c1] : trigger_hits) {
        Sample s{pair_key(*c0, *c1), c0, c1, {}};
        if (c0->id > c1->id) std::swap(s.a, s.b);
        trig.push_back(s);
    }
    trigger_hits.clear();
    auto by_key = [](const Sample& x, const Sample& y) { return x.key < y.key; };
    std::stable_sort(trig.begin(), trig.end(), by_key);
    std::stable_sort(touch.begin(), touch.end(), by_key);

    auto collapse = [](const std::vector<Sample>& samples, bool keep_points) {
        std::vector<PairState> out;
        for (const Sample& s : samples) {
            if (out.empty() || out.back().key != s.key) out.push_back(PairState{s.key, s.a, s.b, {}});
            if (keep_points) out.back().points.push_back(s.point);
        }
        return out;
    };
    std::vector<PairState> now_triggers = collapse(trig, false);
    std::vector<PairState> now_contacts = collapse(touch, true);

    auto report = [&](ReportKind kind, const PairState& p) {
        Report rep{kind,
                   Ref<Collider>(p.a->c),
                   Ref<Collider>(p.b->c),
                   ObjectRef(p.a->owner_object()),
                   ObjectRef(p.b->owner_object()),
                   p.points,
                   velocity_of(*p.a) - velocity_of(*p.b)};
        queue.push_back(std::move(rep));
    };
    // Triggers: enter, stay and leave in key order.
    {
        size_t i = 0, j = 0;
        while (i < triggers.size() || j < now_triggers.size()) {
            if (j == now_triggers.size() || (i < triggers.size() && triggers[i].key < now_triggers[j].key)) {
                report(ReportKind::TriggerLeave, triggers[i++]);
            } else if (i == triggers.size() || now_triggers[j].key < triggers[i].key) {
                report(ReportKind::TriggerEnter, now_triggers[j++]);
            } else {
                report(ReportKind::TriggerStay, now_triggers[j]);
                ++i;
                ++j;
            }
        }
    }
    // Contacts: enter and stay (there is no leave call).
    {
        size_t i = 0;
        for (const PairState& p : now_contacts) {
            while (i < contacts.size() && contacts[i].key < p.key) ++i;
            bool was = i < contacts.size() && contacts[i].key == p.key;
            report(was ? ReportKind::ContactStay : ReportKind::ContactEnter, p);
        }
    }
    triggers = std::move(now_triggers);
    contacts = std::move(now_contacts);
}

void PhysicsImpl::run_queue() {
    if (delivering) return;
    delivering = true;
    while (!queue.empty()) {
        Report r = std::move(queue.front());
        queue.pop_front();
        deliver(r);
    }
    delivering = false;
}

void PhysicsImpl::deliver(const Report& rep) {
    if (!rep.a || !rep.b) return;
    deliver_side(rep, true);
    deliver_side(rep, false);
}

void PhysicsImpl::deliver_side(const Report& rep, bool a_side) {
    const Ref<Collider>& self_ref = a_side ? rep.a : rep.b;
    const Ref<Collider>& other_ref = a_side ? rep.b : rep.a;
    const ObjectRef& owner_ref = a_side ? rep.a_owner : rep.b_owner;
    if (!self_ref || !other_ref) return;

    Contact contact;
    const bool is_contact = rep.kind == ReportKind::ContactEnter || rep.kind == ReportKind::ContactStay;
    if (is_contact) {
        contact.this_collider = self_ref.get();
        contact.other = other_ref.get();
        contact.points = rep.points;
        Vec3 sum(0.0f);
        for (ContactPoint& p : contact.points) {
            if (!a_side) p.normal = -p.normal;
            sum += p.normal;
        }
        contact.normal = normalized(sum);
        contact.relative_velocity = a_side ? rep.a_relative_velocity : -rep.a_relative_velocity;
    }

    // The collider's own object, then its body's object if that is another one. Everything is
    // looked up again before each call: a call before may have destroyed either side.
    for (int pass = 0; pass < 2; ++pass) {
        Collider* self = self_ref.get();
        if (!self || !other_ref) return;
        SceneObject* obj = pass == 0 ? &self->object() : owner_ref.get();
        if (!obj || (pass == 1 && obj == &self->object())) continue;
        std::vector<Ref<Component>> comps;
        comps.reserve(obj->components().size());
        for (auto& c : obj->components()) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            Component* comp = ref.get();
            if (!comp || !comp->active_and_enabled()) continue;
            Collider* other = other_ref.get();
            if (!other || !self_ref) return;
            switch (rep.kind) {
                case ReportKind::TriggerEnter:
                    comp->on_trigger_enter(*other);
                    break;
                case ReportKind::TriggerStay:
                    comp->on_trigger_stay(*other);
                    break;
                case ReportKind::TriggerLeave:
                    comp->on_trigger_leave(*other);
                    break;
                case ReportKind::ContactEnter:
                    comp->on_contact_enter(contact);
                    break;
                case ReportKind::ContactStay:
                    comp->on_contact_stay(contact);
                    break;
            }
        }
    }
}

// ----- PhysicsWorld -----

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<PhysicsImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physics_step(double step) {
    PhysicsImpl& m = *impl_;
    m.step_dt = step;
    m.sync_poses(true);
    m.trigger_hits.clear();
    m.dyn->stepSimulation(btScalar(step), 0);
    m.write_back();
    m.gather();
    m.run_queue();
}

void PhysicsWorld::object_destroyed(SceneObject& object) {
    // Components leave on their own destroyed calls; this only catches what slipped past them.
    std::vector<Collider*> stale;
    for (auto& [id, r] : impl_->colliders)
        if (&r->c->object() == &object) stale.push_back(r->c);
    for (Collider* c : stale) PhysicsRegistry::forget_collider(*this, *c);
    std::vector<PhysicsBody*> stale_bodies;
    for (auto& [k, b] : impl_->bodies)
        if (&b->b->object() == &object) stale_bodies.push_back(b->b);
    for (PhysicsBody* b : stale_bodies) PhysicsRegistry::forget_body(*this, *b);
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::set_gravity(Vec3 g) {
    impl_->gravity = g;
    impl_->dyn->setGravity(to_bt(g));
    for (auto& [k, b] : impl_->bodies) {
        if (!b->in_world || b->kinematic) continue;
        b->rb->setGravity(b->use_gravity ? to_bt(g) : btVector3(0, 0, 0));
        b->rb->activate(true);
    }
}

bool PhysicsWorld::queries_hit_triggers() const {
    return impl_->queries_hit_triggers;
}
void PhysicsWorld::set_queries_hit_triggers(bool hit) {
    impl_->queries_hit_triggers = hit;
}

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        log_warning("physics: no layer pair ({}, {}); layers are 0 to {}", a, b, kLayerCount - 1);
        return;
    }
    auto& rows = impl_->layer_rows;
    if (collide) {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    } else {
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    }
    // Pairs already found were allowed under the old matrix: find them again.
    for (auto& [id, r] : impl_->colliders)
        if (r->obj) impl_->refresh_filter(*r, r->layer);
    for (auto& [k, bd] : impl_->bodies) {
        if (!bd->in_world) continue;
        if (bd->simulated == impl_->query_only(*bd)) {
            // It joins Bullet's step, or leaves it, with its new row.
            impl_->leave_world(*bd);
            impl_->enter_world(*bd);
        } else {
            impl_->flush_body(*bd);
            impl_->refresh_filter(bd->rb.get(), bd->layer);
        }
    }
}

bool PhysicsWorld::layers_collide(int a, int b) const {
    return impl_->layers_collide(a, b);
}

void PhysicsWorld::sync_transforms() {
    impl_->sync_poses();
}
void PhysicsWorld::set_auto_sync_transforms(bool on) {
    impl_->auto_sync = on;
}
bool PhysicsWorld::auto_sync_transforms() const {
    return impl_->auto_sync;
}

std::vector<Collider*> PhysicsWorld::colliders() const {
    std::vector<Collider*> out;
    out.reserve(impl_->colliders.size());
    for (auto& [id, r] : impl_->colliders) out.push_back(r->c);
    return out;
}

size_t PhysicsWorld::body_count() const {
    return impl_->bodies.size();
}

// ----- joining and leaving -----

void PhysicsRegistry::add_collider(PhysicsWorld& w, Collider& c) {
    PhysicsImpl& m = *w.impl_;
    if (c.physics_) return;
    if (c.physics_id_ == 0) c.physics_id_ = ++m.next_collider_id;
    auto rec = std::make_unique<ColliderRec>();
    rec->c = &c;
    rec->object = &c.object();
    rec->ref.reset(&c);
    rec->id = c.physics_id_;
    rec->mover = dynamic_cast<CharacterMover*>(&c) != nullptr;
    c.physics_ = &w;
    c.record_ = rec.get();
    uint32_t id = rec->id;
    m.colliders.insert(id, std::move(rec));
    m.structure_dirty = true;
    // Colliders below a new mover now move with it.
    if (dynamic_cast<CharacterMover*>(&c)) m.mark_subtree_for_rehome(c.object());
}

void PhysicsRegistry::remove_collider(PhysicsWorld& w, Collider& c) {
    PhysicsImpl& m = *w.impl_;
    ColliderRec* r = m.rec_of(c);
    if (!r) return;
    m.drop_pairs_of(*r, true);
    m.detach(*r);
    if (r->mover)
        for (auto& [id, other] : m.colliders)
            if (other->owner_mover == &c) {
                other->rehome_pending = true;
                m.structure_dirty = true;
            }
    c.physics_ = nullptr;
    c.record_ = nullptr;
    m.colliders.erase(r->id);
    m.run_queue();
}

void PhysicsRegistry::forget_collider(PhysicsWorld& w, Collider& c) {
    PhysicsImpl& m = *w.impl_;
    ColliderRec* r = m.rec_of(c);
    if (!r) return;
    m.drop_pairs_of(*r, false);
    m.detach(*r);
    for (auto& [id, other] : m.colliders)
        if (other->owner_mover == &c) {
            other->owner_mover = nullptr;
            other->owner_key = 0;
            other->rehome_pending = true;
            m.structure_dirty = true;
        }
    std::erase_if(m.queue, [&](const Report& rep) { return rep.a.get() == &c || rep.b.get() == &c; });
    c.physics_ = nullptr;
    c.record_ = nullptr;
    m.colliders.erase(r->id);
}

void PhysicsRegistry::collider_destroyed(PhysicsWorld& w, Collider& c) {
    PhysicsImpl& m = *w.impl_;
    std::vector<Report> now;
    for (auto it = m.queue.begin(); it != m.queue.end();) {
        if (it->a.get() == &c || it->b.get() == &c) {
            now.push_back(std::move(*it));
            it = m.queue.erase(it);
        } else {
            ++it;
        }
    }
    bool was = m.delivering;
    m.delivering = true;
    for (const Report& r : now) m.deliver(r);
    m.delivering = was;
    m.run_queue();
}

void PhysicsRegistry::add_body(PhysicsWorld& w, PhysicsBody& b) {
    PhysicsImpl& m = *w.impl_;
    if (b.physics_) return;
    auto rec = std::make_unique<BodyRec>();
    rec->b = &b;
    rec->object = &b.object();
    rec->ref.reset(&b);
    rec->key = ++m.next_body_key;
    rec->compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, rec->compound.get(),
                                                btVector3(0.1f, 0.1f, 0.1f));
    rec->rb = std::make_unique<btRigidBody>(ci);
    rec->rb->setUserPointer(rec.get());
    rec->rb->setUserIndex(kProxyBody);
    rec->rb->setLinearVelocity(to_bt(b.velocity_));
    rec->rb->setAngularVelocity(to_bt(b.angular_velocity_));
    rec->kinematic = b.is_kinematic;
    b.physics_ = &w;
    b.record_ = rec.get();
    uint32_t key = rec->key;
    m.bodies.insert(key, std::move(rec));
    m.structure_dirty = true;
    m.mark_subtree_for_rehome(b.object());
}

void PhysicsRegistry::remove_body(PhysicsWorld& w, PhysicsBody& b) {
    PhysicsImpl& m = *w.impl_;
    BodyRec* r = m.rec_of(b);
    if (!r) return;
    b.velocity_ = from_bt(r->rb->getLinearVelocity());
    b.angular_velocity_ = from_bt(r->rb->getAngularVelocity());
    forget_body(w, b);
    m.mark_subtree_for_rehome(b.object());
}

btRigidBody* PhysicsRegistry::bullet_body(const PhysicsBody& b) {
    auto* r = static_cast<BodyRec*>(b.record_);
    if (!r) return nullptr;
    if (b.physics_) impl(*b.physics_).flush_body(*r);
    return r->rb.get();
}

void PhysicsRegistry::forget_body(PhysicsWorld& w, PhysicsBody& b) {
    PhysicsImpl& m = *w.impl_;
    BodyRec* r = m.rec_of(b);
    if (!r) return;
    m.leave_world(*r);
    for (auto& [id, c] : m.colliders)
        if (c->body == r) {
            c->body = nullptr;
            c->owner_key = 0;
            c->child_index = -1;
            c->rehome_pending = true;
        }
    m.structure_dirty = true;
    b.physics_ = nullptr;
    b.record_ = nullptr;
    m.bodies.erase(r->key);
}

}  // namespace si
