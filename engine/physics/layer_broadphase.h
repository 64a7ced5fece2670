#pragma once
// Internal to engine/physics (it pulls in Bullet). The broadphase of the physics world: one
// bounding-volume tree per collision layer, so that a proxy that moves out of its fattened bounds
// searches only the trees of the layers its mask names, and pairs the layer matrix forbids are
// never looked at. Proxies are made with the layer's bit as their group and the layer's row of
// the matrix as their mask (any other group goes to a shared tree that every search visits).
//
// A proxy whose mask is 0 can never pair: it is kept for queries only. Moving it costs nothing
// until the next ray or box query, which brings its tree up to date first.

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace si {

class LayerBroadphase : public btBroadphaseInterface {
public:
    // margin: how far bounds are fattened in the trees at least, so that a slow mover searches for
    // pairs only every so many steps; bounds longer than ten margins are fattened by a tenth of
    // their longest side.
    explicit LayerBroadphase(btScalar margin);
    ~LayerBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabb_min, const btVector3& aabb_max, int shape_type,
                                   void* user, int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabb_min, btVector3& aabb_max) const override;
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabb_min = btVector3(0, 0, 0),
                 const btVector3& aabb_max = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabb_min, const btVector3& aabb_max,
                  btBroadphaseAabbCallback& callback) override;
    // Drops the pairs whose fattened bounds no longer meet (new pairs are found as proxies move).
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return cache_.get(); }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return cache_.get(); }
    void getBroadphaseAabb(btVector3& aabb_min, btVector3& aabb_max) const override;
    void printStats() override {}

    // The object of a query-only proxy moved: its bounds are taken from the object (shape and
    // world transform) before the next query. For proxies that can pair this is setAabb.
    void object_moved(btBroadphaseProxy* proxy, btDispatcher* dispatcher);
    // Called at the start of every ray and box query, before the trees are brought up to date:
    // the owner writes poses it held back.
    void set_before_query(void (*fn)(void*), void* context) {
        before_query_ = fn;
        before_query_context_ = context;
    }
    // How far a proxy's exact bounds lie inside its fattened leaf, below and above on each axis.
    static void room_in_leaf(const btBroadphaseProxy* proxy, btVector3& below, btVector3& above);
    // Whether a proxy can ever pair (its mask is not 0).
    static bool can_pair(const btBroadphaseProxy* proxy) { return proxy->m_collisionFilterMask != 0; }
    // How many pairs of the cache it is in now.
    static int pair_count(const btBroadphaseProxy* proxy) { return static_cast<const Proxy*>(proxy)->pairs; }

private:
    static constexpr int kSharedTree = 32;  // groups that are not one layer bit
    static constexpr btScalar kSizeShare = 0.1f;
    struct Proxy : btBroadphaseProxy {
        btDbvtNode* leaf = nullptr;
        int tree = 0;
        bool stale = false;  // query-only, moved: its leaf waits for the next query
        int pairs = 0;
    };
    // Counts each proxy's pairs as the cache adds and removes them.
    struct PairCounter : btOverlappingPairCallback {
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
            ++static_cast<Proxy*>(a)->pairs;
            ++static_cast<Proxy*>(b)->pairs;
            return nullptr;
        }
        void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) override {
            --static_cast<Proxy*>(a)->pairs;
            --static_cast<Proxy*>(b)->pairs;
            return nullptr;
        }
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
    };
    static int tree_of(int group);
    btDbvtVolume fattened(const btVector3& mn, const btVector3& mx) const;
    void find_pairs(Proxy& p);
    void bring_up_to_date();

    btScalar margin_;
    btDbvt trees_[kSharedTree + 1];
    PairCounter counter_;
    std::unique_ptr<btHashedOverlappingPairCache> cache_;
    std::vector<Proxy*> stale_;
    bool leaves_moved_ = false;
    int next_id_ = 1;
    void (*before_query_)(void*) = nullptr;
    void* before_query_context_ = nullptr;
};

}  // namespace si
