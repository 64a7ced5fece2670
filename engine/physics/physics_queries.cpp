// Ray casts, overlap tests and the sweeps of character movers.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_impl.h"

namespace si {

// Answers ray, line and sphere queries for the world, and sweep, push-out and ground tests for
// character movers, by turning Bullet's candidates back into collider records. World queries bring
// the structure up to date first, and poses too when auto_sync is on, then walk the broadphase.
// Each candidate is filtered twice: by Bullet object, then by collider, because one body's object
// can hold colliders on different layers. Primitive shapes are decided by exact tests and meshes
// by Bullet, and both report through the same result callback. Mover tests run on Bullet's own
// sweep, contact and ray functions and filter through mover_ignores.
bool PhysicsImpl::query_accepts(const ColliderRec& r, uint32_t mask, bool hit_triggers) const {
    if (r.excluded) return false;
    if (r.trigger && !hit_triggers) return false;
    return (mask >> (r.layer & 31)) & 1u;
}

// A body's object passes as soon as one child is acceptable, so a true here does not clear the
// other children: callers filter again once they know which collider was hit. An object whose user
// index is neither kind is refused.
bool PhysicsImpl::query_accepts(const btCollisionObject* o, uint32_t mask, bool hit_triggers) const {
    if (o->getUserIndex() == kProxyCollider)
        return query_accepts(*static_cast<const ColliderRec*>(o->getUserPointer()), mask, hit_triggers);
    if (o->getUserIndex() == kProxyBody) {
        auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        for (const ColliderRec* r : b->children)
            if (query_accepts(*r, mask, hit_triggers)) return true;
    }
    return false;
}

bool PhysicsImpl::rec_contains(const ColliderRec& r, Vec3 p) const {
    return point_inside(world_shape(r), p);
}

namespace {

// Bullet reports a compound's child index in the same field as a mesh's triangle index, so callers
// use this value as a child only when the object is a body's. It is -1 when Bullet gave no shape
// info.
int child_of(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// A query's candidate object: each primitive shape on it goes to `exact` (with its place in its
// body's compound, or -1); a mesh is returned for Bullet's own test (else null).
template <typename Exact>
ColliderRec* exact_or_mesh(const btCollisionObject* o, Exact&& exact) {
    // No check for meshes is made among the children, since a mesh under a body takes no part in
    // the simulation. The position in the list is passed on because resolve needs it to get from
    // the shared object back to one collider.
    if (o->getUserIndex() == kProxyBody) {
        const auto& children = static_cast<const BodyRec*>(o->getUserPointer())->children;
        for (size_t i = 0; i < children.size(); ++i) exact(children[i], int(i));
        return nullptr;
    }
    // The cast relies on the caller having passed needsCollision first, which refuses objects that
    // carry neither of our user indices.
    auto* rec = static_cast<ColliderRec*>(o->getUserPointer());
    if (rec->desc.kind == ShapeKind::Mesh) return rec;
    exact(rec, -1);
    return nullptr;
}

// The result side of a ray query: Bullet's filter and result hooks. needsCollision only says
// which objects may hold a collider the query accepts; every hit, from our exact tests or from
// Bullet's triangle tree, arrives through addSingleResult.
struct RayCallback : btCollisionWorld::RayResultCallback {
    // One hit. The fraction runs from 0 at the ray's origin to 1 at its end, and triangle stays -1
    // for shapes that are not meshes.
    struct Found {
        ColliderRec* rec = nullptr;
        float fraction = 1.0f;
        Vec3 normal{0.0f};
        int triangle = -1;
    };
    const PhysicsImpl& impl;
    uint32_t mask;
    bool triggers;
    bool all;
    Vec3 origin{0.0f}, span{0.0f};  // the ray from its origin to its end
    Found best;
    std::vector<Found> found;

    RayCallback(const PhysicsImpl& i, uint32_t m, bool t, bool a) : impl(i), mask(m), triggers(t), all(a) {
        // Like a wall seen from behind, a mesh face is not met from its back.
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.query_accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                                  triggers);
    }
    // The returned fraction tells Bullet how much of the ray is still of interest. Returning it
    // unchanged discards the hit.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const btCollisionObject* o = r.m_collisionObject;
        int index = child_of(o, r.m_localShapeInfo);
        // The object passed the coarse filter, but this particular child may still be a trigger or
        // on a layer the query does not want, so it is checked again.
        ColliderRec* rec = impl.resolve(o, o->getUserIndex() == kProxyBody ? index : -1);
        if (!rec || !impl.query_accepts(*rec, mask, triggers)) return m_closestHitFraction;
        // Bullet gives some normals in the object's frame, and these are turned into world space.
        // The height field test below turns the result back into the object's frame, so that "up"
        // is the field's own y axis even when the field is tilted.
        btVector3 n =
            normal_in_world ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A height field's front is its up side; the normal of a hit faces the ray.
        if (rec->grid_columns > 0 && (o->getWorldTransform().getBasis().transpose() * n).y() <= 0)
            return m_closestHitFraction;
        // The triangle is found from the world hit point rather than taken from Bullet's index.
        // With the origin at height 0, a span of (0, -10, 0) and a fraction of 0.25, the point
        // looked up is at height -2.5.
        const int triangle =
            rec->desc.kind == ShapeKind::Mesh
                ? rec->triangle_index(r.m_localShapeInfo, origin + span * float(r.m_hitFraction))
                : -1;
        Found f{rec, float(r.m_hitFraction), normalized(from_bt(n)), triangle};
        if (all) {
            // m_closestHitFraction is left at 1 here, so farther hits keep being reported.
            // Lowering it would cut the ray short at the first one.
            found.push_back(f);
        } else if (f.fraction < m_closestHitFraction) {
            // Lowering the fraction lets Bullet skip anything farther on this mesh and on later
            // ones. The comparison is strict, so of two equal hits the first one met stays.
            m_closestHitFraction = f.fraction;
            m_collisionObject = o;
            best = f;
        }
        return m_closestHitFraction;
    }
};

// Walks the objects whose bounds the ray crosses. Boxes, spheres and capsules are met by the
// exact tests and never reach Bullet's iterative ray solver; meshes go through Bullet's own test.
struct RayWalk : btBroadphaseRayCallback {
    const PhysicsImpl& impl;
    RayCallback& result;
    Vec3 origin, dir;
    float length;
    btTransform from, to;

    // The direction must be of unit length, because distances along it are divided by len to get
    // fractions. The constructor also gives the callback its origin and span, which it needs
    // before the first mesh hit.
    RayWalk(const PhysicsImpl& i, RayCallback& r, Vec3 o, Vec3 d, float len)
        : impl(i),
          result(r),
          origin(o),
          dir(d),
          length(len),
          from(btQuaternion::getIdentity(), to_bt(o)),
          to(btQuaternion::getIdentity(), to_bt(o + d * len)) {
        result.origin = o;
        result.span = d * len;
        // What the tree walk needs: the unit direction's inverse, its signs, and the length.
        const btVector3 unit = to_bt(d);
        // A zero component gets a huge positive inverse instead of a division by zero. For a ray
        // straight down, (0, -1, 0), the y inverse is -1 and the signs are 0, 1, 0.
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                unit[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / unit[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = len;
    }
    // A collider that contains the ray's origin is not hit at all, so a ray started inside a
    // primitive shape passes out through it.
    void exact(const btCollisionObject* o, ColliderRec* rec, int child) {
        if (!impl.query_accepts(*rec, result.mask, result.triggers) || impl.rec_contains(*rec, origin))
            return;
        ShapeRayHit h;
        if (!ray_shape(impl.world_shape(*rec), origin, dir, length, &h)) return;
        // The child index goes where Bullet would put it for a compound, so addSingleResult
        // resolves our hits and Bullet's in the same way.
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        // The exact test gives a distance and the callback wants a fraction: a hit at 2.5 on a ray
        // of length 10 becomes 0.25. The normal is already in world space, hence the true below.
        btCollisionWorld::LocalRayResult hit(o, &info, to_bt(h.normal), h.t / length);
        result.addSingleResult(hit, true);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        ColliderRec* rec = exact_or_mesh(o, [&](ColliderRec* r, int child) { exact(o, r, child); });
        // Null means the exact tests have dealt with the object, so only meshes go on to Bullet.
        if (!rec) return true;
        // Bullet's height field walk meets its cells from below when asked to skip back faces,
        // so its back faces are turned away in addSingleResult instead.
        const unsigned int flags = result.m_flags;
        if (rec->grid_columns > 0) result.m_flags &= ~unsigned(btTriangleRaycastCallback::kF_FilterBackfaces);
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                        o->getWorldTransform(), result);
        // The same callback serves the candidates that follow, so an ordinary mesh after a height
        // field must find its back face filter on again.
        result.m_flags = flags;
        return true;
    }
};

// Undoes the division by length: fraction 0.25 on a ray of length 10 gives distance 2.5. The
// length must be the one the walk was made with.
RaycastHit make_hit(const RayCallback::Found& f, Vec3 from, Vec3 dir, float length) {
    RaycastHit h;
    h.distance = f.fraction * length;
    h.point = from + dir * h.distance;
    h.normal = f.normal;
    h.collider.reset(f.rec->c);
    h.triangle_index = f.triangle;
    return h;
}

// The result side of a sphere overlap, as for rays: a filter, and results through addSingleResult.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsImpl& impl;
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderRec*> found;

    OverlapCallback(const PhysicsImpl& i, const btCollisionObject* p, uint32_t m, bool t)
        : impl(i), probe(p), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.query_accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                                  triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports points that are near but apart, at a positive distance. Zero has to
        // count as touching, because the exact test reports its overlaps at zero depth.
        if (cp.getDistance() > 0.0f) return 0;
        // Bullet may put the probe on either side, so the other object and its child index are
        // picked by comparing with the probe.
        bool probe_first = w0->getCollisionObject() == probe;
        const btCollisionObject* o = probe_first ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = probe_first ? i1 : i0;
        ColliderRec* rec = impl.resolve(o, o->getUserIndex() == kProxyBody ? index : -1);
        // One collider can be added several times, once for each contact point on a mesh.
        // overlap_sphere removes the repeats.
        if (rec && impl.query_accepts(*rec, mask, triggers)) found.push_back(rec);
        return 0;
    }
};

// Walks the objects whose bounds meet the sphere's: the exact test for primitive shapes, Bullet's
// contact test for meshes.
struct OverlapWalk : btBroadphaseAabbCallback {
    const PhysicsImpl& impl;
    btCollisionWorld& bullet;
    btCollisionObject& probe;
    OverlapCallback& result;
    WorldShape sphere;

    OverlapWalk(const PhysicsImpl& i, btCollisionWorld& w, btCollisionObject& p, OverlapCallback& r,
                Vec3 centre, float radius)
        : impl(i), bullet(w), probe(p), result(r) {
        sphere.kind = ShapeKind::Sphere;
        sphere.centre = centre;
        sphere.radius = radius;
    }
    void exact(const btCollisionObject* o, ColliderRec* rec, int child) {
        if (!impl.query_accepts(*rec, result.mask, result.triggers) ||
            !shapes_overlap(sphere, impl.world_shape(*rec)))
            return;
        // The exact test answers yes or no; the point is the sphere's centre, at no depth.
        const btVector3 at = to_bt(sphere.centre);
        btManifoldPoint point(at, at, btVector3(0, 1, 0), 0);
        btCollisionObjectWrapper probe_side(nullptr, probe.getCollisionShape(), &probe,
                                            probe.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper other_side(nullptr, o->getCollisionShape(), o, o->getWorldTransform(), -1,
                                            child);
        // The probe goes first, so the callback takes the second index, child, as the one to
        // resolve.
        result.addSingleResult(point, &probe_side, -1, -1, &other_side, -1, child);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o == &probe || !result.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        if (!exact_or_mesh(o, [&](ColliderRec* r, int child) { exact(o, r, child); })) return true;
        // Reached only for meshes. Bullet calls result.addSingleResult for the contact points it
        // finds.
        bullet.contactPairTest(&probe, o, result);
        return true;
    }
};

// Keeps the nearest surface that blocks a mover's sweep. The two ends must differ, since dir is
// the normalised difference; sweep returns early for moves too short for that.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsImpl& impl;
    const ColliderRec& mover;
    btVector3 dir;
    SweepResult result;

    SweepCallback(const PhysicsImpl& i, const ColliderRec& m, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), impl(i), mover(m), dir((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !impl.mover_ignores(mover, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const btCollisionObject* o = r.m_hitCollisionObject;
        int index = child_of(o, r.m_localShapeInfo);
        ColliderRec* rec = impl.resolve(o, o->getUserIndex() == kProxyBody ? index : -1);
        // needsCollision judged the whole object. This judges the collider that was actually hit,
        // whose layer can differ from its body's.
        if (!rec || rec->trigger || rec->excluded || !impl.layers_collide(mover.layer, rec->layer))
            return m_closestHitFraction;
        btVector3 n =
            normal_in_world ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A normal this short has no usable direction, and normalising it would blow up its
        // rounding errors. The value compared is a squared length, so the limit is a length of
        // 1e-6.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // Surfaces we slide along or move away from do not stop the move.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            m_hitCollisionObject = o;
            result = SweepResult{true, float(r.m_hitFraction), from_bt(n), from_bt(r.m_hitPointLocal), rec};
        }
        return m_closestHitFraction;
    }
};

// Finds the single deepest overlap of a mover's shape and the push that undoes it. deepest stays
// exactly 0 when nothing counts, which is how depenetrate knows it is done.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsImpl& impl;
    const ColliderRec& mover;
    Vec3 centre;
    Vec3 push{0.0f};
    float deepest = 0.0f;

    PenetrationCallback(const PhysicsImpl& i, const ColliderRec& m, Vec3 c) : impl(i), mover(m), centre(c) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !impl.mover_ignores(mover, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = cp.getDistance();
        // Distances are negative inside. Overlaps shallower than 1e-4 are left alone, so a mover
        // that merely rests on a surface is not pushed off it.
        if (d >= -1e-4f || d >= deepest) return 0;
        Vec3 n = from_bt(cp.m_normalWorldOnB);
        // Push towards the capsule's centre, whichever order Bullet put the two in.
        Vec3 at = from_bt(cp.getPositionWorldOnB());
        if (dot(n, centre - at) < 0.0f) n = -n;
        deepest = d;
        // The push is as long as the overlap is deep: a distance of -0.02 with normal (0, 1, 0)
        // gives (0, 0.02, 0).
        push = n * -d;
        return 0;
    }
};

}  // namespace

// True for whatever cannot block this mover: its own object, triggers, objects of the same owner
// and layers the matrix keeps apart. Owner key 0 marks static scenery, which many colliders share,
// so it never counts as the same owner.
bool PhysicsImpl::mover_ignores(const ColliderRec& mover, const btCollisionObject* o) const {
    if (o == mover.obj.get()) return true;
    PairSide s = side_of(o);
    if (!s.valid || s.trigger) return true;
    if (mover.owner_key != 0 && s.owner_key == mover.owner_key) return true;
    return !layers_collide(mover.layer, s.layer);
}

// Moves the shape in a straight line without turning it. A result with hit false and fraction 1
// means the whole way is free; moves shorter than 1e-7 return that without asking Bullet.
SweepResult PhysicsImpl::sweep(const ColliderRec& mover, const btConvexShape& shape, Vec3 from,
                               Vec3 to) const {
    if (glm::length(to - from) < 1e-7f) return {};
    btTransform a(btQuaternion::getIdentity(), to_bt(from)), b(btQuaternion::getIdentity(), to_bt(to));
    SweepCallback cb(*this, mover, a.getOrigin(), b.getOrigin());
    dyn->convexSweepTest(&shape, a, b, cb, 0.0f);
    return cb.result;
}

// Returns the corrected centre and leaves moving the mover to the caller. Each pass undoes only
// the deepest overlap and then tests again from the new place, since leaving one surface can press
// into another. After four passes it returns what it has, which may still overlap something.
Vec3 PhysicsImpl::depenetrate(const ColliderRec& mover, Vec3 centre) const {
    btCollisionObject probe;
    // The probe borrows the mover's shape, which must exist, and is never added to the world. The
    // mover's own object is still there, and mover_ignores keeps it from counting as an overlap.
    probe.setCollisionShape(mover.shape.get());
    for (int i = 0; i < 4; ++i) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(centre)));
        PenetrationCallback cb(*this, mover, centre);
        dyn->contactTest(&probe, cb);
        if (cb.deepest == 0.0f) break;
        centre += cb.push;
    }
    return centre;
}

namespace {
struct SurfaceRay : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsImpl& impl;
    const ColliderRec& mover;
    SurfaceRay(const PhysicsImpl& i, const ColliderRec& m, const btVector3& a, const btVector3& b)
        : ClosestRayResultCallback(a, b), impl(i), mover(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !impl.mover_ignores(mover, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};
}  // namespace

// Casts a short ray straight down, from 0.05 above the shifted point to 0.10 below it. For a point
// at height 2.0 it runs from 2.05 to 1.90, so a surface slightly above or below the touched point
// is still found.
PhysicsImpl::Surface PhysicsImpl::surface_below(const ColliderRec& mover, Vec3 point, Vec3 offset) const {
    Vec3 from = point + offset + Vec3(0, 0.05f, 0);
    Vec3 to = from - Vec3(0, 0.15f, 0);
    SurfaceRay cb(*this, mover, to_bt(from), to_bt(to));
    dyn->rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    Surface s;
    // Without a hit, the normal and height keep their zero defaults and mean nothing; callers must
    // look at hit first.
    if (!cb.hasHit()) return s;
    s.hit = true;
    s.normal = normalized(from_bt(cb.m_hitNormalWorld));
    s.height = cb.m_hitPointWorld.y();
    return s;
}

// ----- PhysicsWorld queries -----

namespace {
// While one of these queries runs, the broadphase's flush before it writes only what the query's
// filter could accept (query_accepts): nothing else is read.
struct RunningQuery {
    // Sets the filter for the length of a scope and clears it on the way out. It clears rather
    // than restores, so these scopes must not be nested.
    PhysicsImpl& m;
    RunningQuery(PhysicsImpl& impl, uint32_t mask, bool triggers) : m(impl) {
        m.running_query = PhysicsImpl::QueryFilter{mask, triggers};
    }
    ~RunningQuery() { m.running_query.reset(); }
};

struct RaySetup {
    Vec3 dir{0.0f};
    float length = 0;
    bool ok = false;
};
// ok is false for a zero direction and for a distance that is zero, negative or not a number. An
// infinite distance is cut to kMaxRayDistance.
RaySetup setup_ray(Vec3 direction, float max_distance) {
    RaySetup s;
    s.dir = normalized(direction);
    s.length = std::min(max_distance, kMaxRayDistance);
    s.ok = s.dir != Vec3(0.0f) && s.length > 0.0f;
    return s;
}
}  // namespace

// Reports the nearest hit. hit may be null when only the answer matters, and is left untouched
// when nothing is met.
bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float max_distance, uint32_t mask,
                           QueryTriggers triggers) {
    PhysicsImpl& m = *impl_;
    // With auto_sync off, poses are not synced here, so the query works with those from the last
    // sync.
    if (m.auto_sync) m.sync_poses();
    m.ensure_structure();
    RaySetup s = setup_ray(direction, max_distance);
    if (!s.ok) return false;
    Vec3 to = origin + s.dir * s.length;
    RayCallback cb(m, mask, m.hit_triggers(triggers), false);
    RayWalk walk(m, cb, origin, s.dir, s.length);
    {
        RunningQuery running(m, mask, cb.triggers);
        m.broadphase->rayTest(to_bt(origin), to_bt(to), walk);
    }
    if (!cb.best.rec) return false;
    if (hit) *hit = make_hit(cb.best, origin, s.dir, s.length);
    return true;
}

// The hit's distance is in world units along the segment, not a fraction. Equal ends give a zero
// direction and so return false, and a segment longer than kMaxRayDistance is tested only up to
// that length.
bool PhysicsWorld::linecast(Vec3 from, Vec3 to, RaycastHit* hit, uint32_t mask, QueryTriggers triggers) {
    return raycast(from, to - from, hit, glm::length(to - from), mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                  uint32_t mask, QueryTriggers triggers) {
    PhysicsImpl& m = *impl_;
    if (m.auto_sync) m.sync_poses();
    m.ensure_structure();
    std::vector<RaycastHit> out;
    RaySetup s = setup_ray(direction, max_distance);
    if (!s.ok) return out;
    RayCallback cb(m, mask, m.hit_triggers(triggers), true);
    RayWalk walk(m, cb, origin, s.dir, s.length);
    {
        RunningQuery running(m, mask, cb.triggers);
        m.broadphase->rayTest(to_bt(origin), to_bt(origin + s.dir * s.length), walk);
    }
    // One hit per collider, the nearest; then nearest first (ties by id).
    auto& f = cb.found;
    // Sorting by id and then fraction puts a collider's hits side by side with the nearest first,
    // which is the one unique keeps. Hits (7, 0.5), (3, 0.4), (7, 0.2) become (3, 0.4), (7, 0.2).
    std::sort(f.begin(), f.end(), [](const auto& a, const auto& b) {
        return a.rec->id != b.rec->id ? a.rec->id < b.rec->id : a.fraction < b.fraction;
    });
    f.erase(std::unique(f.begin(), f.end(), [](const auto& a, const auto& b) { return a.rec == b.rec; }),
            f.end());
    // The sort must be stable: the list is in id order now, and that order is what settles equal
    // fractions. The example above ends as 7, then 3.
    std::stable_sort(f.begin(), f.end(),
                     [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    for (const auto& x : f) out.push_back(make_hit(x, origin, s.dir, s.length));
    return out;
}

// Returns each collider that touches the sphere once, in id order.
std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 centre, float radius, uint32_t mask,
                                                    QueryTriggers triggers) {
    PhysicsImpl& m = *impl_;
    if (m.auto_sync) m.sync_poses();
    m.ensure_structure();
    std::vector<Collider*> out;
    // Written as a negated comparison so that a radius that is not a number is turned away along
    // with zero and negative ones.
    if (!(radius > 0.0f)) return out;
    btSphereShape sphere(radius);
    // The sphere and the probe live only for this call and never enter the world. Mesh tests need
    // them as a real Bullet object, while primitive shapes are tested against the walk's own
    // sphere.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(centre)));
    OverlapCallback cb(m, &probe, mask, m.hit_triggers(triggers));
    OverlapWalk walk(m, *m.dyn, probe, cb, centre, radius);
    btVector3 lo, hi;
    sphere.getAabb(probe.getWorldTransform(), lo, hi);
    {
        RunningQuery running(m, mask, m.hit_triggers(triggers));
        m.broadphase->aabbTest(lo, hi, walk);
    }
    // Sorting by id brings repeats together for unique, and keeps the result independent of the
    // order in which the broadphase visited the objects.
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (ColliderRec* r : cb.found) out.push_back(r->c);
    return out;
}

}  // namespace si
