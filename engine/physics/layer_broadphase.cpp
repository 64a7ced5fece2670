/*
 * Sorts collision proxies into one bounding-volume tree per layer bit and keeps a pair cache in
 * step with them. A proxy holds exact bounds, its leaf a fattened copy; the leaf moves, and pairs
 * are searched for, only when the exact bounds leave it. Such searches only add pairs;
 * calculateOverlappingPairs later drops those whose leaves have parted. Proxies with a mask of 0
 * skip this: a move at most puts them on stale_, which ray and box queries work off before
 * visiting the trees.
 */
#include "engine/physics/layer_broadphase.h"

#include <algorithm>
#include <bit>

namespace si {

namespace {

// A search also meets the searcher's own leaf, hence the test against self. Offering a pair the
// cache already holds changes nothing: it returns the existing entry without counting it again.
struct PairFinder : btDbvt::ICollide {
    btOverlappingPairCache& cache;
    btBroadphaseProxy* self;
    PairFinder(btOverlappingPairCache& c, btBroadphaseProxy* p) : cache(c), self(p) {}
    void Process(const btDbvtNode* leaf) override {
        // The leaf was given a Proxy* as void*, so reading it back as the base relies on the base
        // lying at the start of Proxy.
        auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
        if (other != self) cache.addOverlappingPair(self, other);
    }
};

struct RayVisitor : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    explicit RayVisitor(btBroadphaseRayCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override {
        callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
};

struct BoxVisitor : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    explicit BoxVisitor(btBroadphaseAabbCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override {
        callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
};

}  // namespace

LayerBroadphase::LayerBroadphase(btScalar margin)
    : margin_(margin), cache_(std::make_unique<btHashedOverlappingPairCache>()) {
    // The cache reports each pair it adds or removes to counter_, which keeps Proxy::pairs current
    // without scanning the pair array.
    static_cast<btOverlappingPairCache*>(cache_.get())->setInternalGhostPairCallback(&counter_);
}

LayerBroadphase::~LayerBroadphase() = default;

// Group 8 has one bit set, bit 3, and goes to tree 3; group 6 has two bits and group 0 none, so
// both go to the shared tree.
int LayerBroadphase::tree_of(int group) {
    const auto g = static_cast<unsigned>(group);
    return std::has_single_bit(g) ? std::countr_zero(g) : kSharedTree;
}

btDbvtVolume LayerBroadphase::fattened(const btVector3& mn, const btVector3& mx) const {
    btDbvtVolume v = btDbvtVolume::FromMM(mn, mx);
    // A large volume (a guard's view) is fattened in proportion, so that it leaves its leaf, and
    // its tree is rebuilt around it, no more often than a small one.
    const btVector3 sides = mx - mn;
    // With a margin of 0.1, a box 30 long grows by 3 on every side, one 0.5 long by 0.1.
    const btScalar m = std::max(margin_, kSizeShare * sides[sides.maxAxis()]);
    v.Expand(btVector3(m, m, m));
    return v;
}

btBroadphaseProxy* LayerBroadphase::createProxy(const btVector3& aabb_min, const btVector3& aabb_max,
                                                int shape_type, void* user, int group, int mask,
                                                btDispatcher*) {
    auto* p = new Proxy();
    p->m_clientObject = user;
    p->m_collisionFilterGroup = group;
    p->m_collisionFilterMask = mask;
    p->m_aabbMin = aabb_min;
    p->m_aabbMax = aabb_max;
    p->m_uniqueId = next_id_++;
    (void)shape_type;
    p->tree = tree_of(group);
    p->leaf = trees_[p->tree].insert(fattened(aabb_min, aabb_max), p);
    if (can_pair(p)) {
        find_pairs(*p);
        leaves_moved_ = true;
    }
    return p;
}

// The pairs must go before the delete, since their removal counts down Proxy::pairs on both
// proxies. A stale proxy also leaves stale_, or the next query would follow a dangling pointer.
void LayerBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    trees_[p->tree].remove(p->leaf);
    if (p->stale) std::erase(stale_, p);
    cache_->removeOverlappingPairsContainingProxy(p, dispatcher);
    delete p;
}

void LayerBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max,
                              btDispatcher*) {
    auto* p = static_cast<Proxy*>(proxy);
    p->m_aabbMin = aabb_min;
    p->m_aabbMax = aabb_max;
    const btDbvtVolume exact = btDbvtVolume::FromMM(aabb_min, aabb_max);
    // Pairs are made between fattened leaves, so while the exact bounds stay inside the leaf no
    // pair can be missing.
    if (p->leaf->volume.Contain(exact)) return;
    if (!can_pair(p)) {
        // Nothing pairs with it: only queries need its leaf, and they bring it up to date.
        if (!p->stale) {
            p->stale = true;
            stale_.push_back(p);
        }
        return;
    }
    btDbvtVolume v = fattened(aabb_min, aabb_max);
    trees_[p->tree].update(p->leaf, v);
    // Must follow the update: the search uses the leaf's new volume.
    find_pairs(*p);
    leaves_moved_ = true;
}

void LayerBroadphase::object_moved(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    if (can_pair(p)) {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        btVector3 mn, mx;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
        setAabb(p, mn, mx, dispatcher);
        return;
    }
    // Not even the bounds are computed here. The flag keeps the proxy on the list once, however
    // often it moves between queries.
    if (!p->stale) {
        p->stale = true;
        stale_.push_back(p);
    }
}

// Gives the exact bounds, not the fattened ones; for a proxy waiting in stale_ they may date from
// before its move.
void LayerBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabb_min, btVector3& aabb_max) const {
    aabb_min = proxy->m_aabbMin;
    aabb_max = proxy->m_aabbMax;
}

void LayerBroadphase::find_pairs(Proxy& p) {
    PairFinder finder(*cache_, &p);
    auto search = [&](int t) {
        if (trees_[t].m_root) trees_[t].collideTV(trees_[t].m_root, p.leaf->volume, finder);
    };
    // Takes the lowest set bit, then clears it: a mask of 10 (binary 1010) searches trees 1 and 3,
    // then the shared tree. The cache applies its own filter to what is found.
    for (auto bits = static_cast<unsigned>(p.m_collisionFilterMask); bits != 0; bits &= bits - 1)
        search(std::countr_zero(bits));
    search(kSharedTree);
}

void LayerBroadphase::bring_up_to_date() {
    for (Proxy* p : stale_) {
        p->stale = false;
        // Query-only objects do not keep their bounds themselves: take them from the object.
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (o && o->getCollisionShape())
            o->getCollisionShape()->getAabb(o->getWorldTransform(), p->m_aabbMin, p->m_aabbMax);
        // A slow mover is still inside its fattened leaf most times a query comes: the tree keeps it.
        if (p->leaf->volume.Contain(btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax))) continue;
        btDbvtVolume v = fattened(p->m_aabbMin, p->m_aabbMax);
        // No pair search follows, as everything on stale_ has a mask of 0.
        trees_[p->tree].update(p->leaf, v);
    }
    stale_.clear();
}

// Bounds that shift by no more than this still fit the leaf, so setAabb returns early for them.
void LayerBroadphase::room_in_leaf(const btBroadphaseProxy* proxy, btVector3& below, btVector3& above) {
    const auto* p = static_cast<const Proxy*>(proxy);
    below = p->m_aabbMin - p->leaf->volume.Mins();
    above = p->leaf->volume.Maxs() - p->m_aabbMax;
}

void LayerBroadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                              const btVector3& aabb_min, const btVector3& aabb_max) {
    // The hook comes first because the poses it writes are what bring_up_to_date reads. Trees are
    // then visited in index order, not by distance, and leaves are fattened, so the callback can't
    // expect the nearest first or an exact hit.
    if (before_query_) before_query_(before_query_context_);
    bring_up_to_date();
    RayVisitor visitor(callback);
    btAlignedObjectArray<const btDbvtNode*> stack;
    for (btDbvt& t : trees_)
        if (t.m_root)
            t.rayTestInternal(t.m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                              callback.m_lambda_max, aabb_min, aabb_max, stack, visitor);
}

void LayerBroadphase::aabbTest(const btVector3& aabb_min, const btVector3& aabb_max,
                               btBroadphaseAabbCallback& callback) {
    if (before_query_) before_query_(before_query_context_);
    bring_up_to_date();
    BoxVisitor visitor(callback);
    const btDbvtVolume box = btDbvtVolume::FromMM(aabb_min, aabb_max);
    for (btDbvt& t : trees_)
        if (t.m_root) t.collideTV(t.m_root, box, visitor);
}

void LayerBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // A pair can only part after a pairing proxy's leaf has moved, so without a move the whole
    // scan is skipped.
    if (!leaves_moved_) return;
    leaves_moved_ = false;
    btBroadphasePairArray& pairs = cache_->getOverlappingPairArray();
    for (int i = 0; i < pairs.size();) {
        auto* a = static_cast<Proxy*>(pairs[i].m_pProxy0);
        auto* b = static_cast<Proxy*>(pairs[i].m_pProxy1);
        if (Intersect(a->leaf->volume, b->leaf->volume)) {
            ++i;
            continue;
        }
        // The last pair moves into slot i.
        cache_->removeOverlappingPair(a, b, dispatcher);
    }
}

void LayerBroadphase::getBroadphaseAabb(btVector3& aabb_min, btVector3& aabb_max) const {
    bool any = false;
    btDbvtVolume all;
    for (const btDbvt& t : trees_) {
        if (!t.m_root) continue;
        // The first root is copied because `all` starts uninitialised. With no proxies at all the
        // result is a point at the origin.
        if (!any)
            all = t.m_root->volume;
        else
            Merge(all, t.m_root->volume, all);
        any = true;
    }
    if (!any) all = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabb_min = all.Mins();
    aabb_max = all.Maxs();
}

}  // namespace si
