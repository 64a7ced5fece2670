// The exact shape tests that trigger volumes, rays and sphere overlaps use, against Bullet's own
// answer to the same question on the same pair: trigger pairs through the collision algorithm
// Bullet keeps for a pair (found once, run each step, as its step does), rays through
// rayTestSingle. The label says what each answered. (Box against box is left out: the kept
// box-box algorithm, run this way, found no contact for a pair that plainly overlaps.)
// Each iteration answers one question; the shapes are placed once.
//
//   shape_test_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>

#include "engine/physics/shape_tests.h"
#include "support/world_shapes.h"

namespace {

using namespace si;

using test::box;
using test::capsule;
using test::sphere;

btVector3 bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}

std::unique_ptr<btCollisionShape> bullet_shape(const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Box: {
            auto b = std::make_unique<btBoxShape>(bt(s.half_extents));
            b->setMargin(0.04f);
            return b;
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ShapeKind::Capsule:
            return std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.axis_half.y);
        case ShapeKind::Mesh:
            break;
    }
    return nullptr;
}

// Two shapes in a Bullet collision world of their own.
struct BulletPair {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::unique_ptr<btCollisionShape> shape_a, shape_b;
    btCollisionObject a, b;

    BulletPair(const WorldShape& sa, const WorldShape& sb)
        : shape_a(bullet_shape(sa)), shape_b(bullet_shape(sb)) {
        place(a, *shape_a, sa);
        place(b, *shape_b, sb);
    }
    static void place(btCollisionObject& o, btCollisionShape& shape, const WorldShape& s) {
        o.setCollisionShape(&shape);
        const Quat q = s.rotation;
        o.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(s.centre)));
    }
};

struct Pair {
    const char* name;
    WorldShape a, b;
};

const Pair kPairs[] = {
    // A vision volume with the player's capsule inside it, and one with the player just outside.
    {"sphere_capsule_in", sphere(Vec3(0, 0.9f, 0), 8), capsule(Vec3(5, 0.9f, 3), Vec3(0, 0.5f, 0), 0.4f)},
    {"sphere_capsule_out", sphere(Vec3(0, 0.9f, 0), 8), capsule(Vec3(8, 0.9f, 3), Vec3(0, 0.5f, 0), 0.4f)},
    {"sphere_box", sphere(Vec3(1.2f, 0.3f, 0.2f), 0.5f), box(Vec3(0), Vec3(1), Vec3(10, 20, 30))},
    {"capsule_box", capsule(Vec3(1.5f, 0, 0), Vec3(0, 0.5f, 0), 0.6f), box(Vec3(0), Vec3(1), Vec3(0, 45, 0))},
};

void ours_overlap(benchmark::State& state, const Pair& p) {
    bool hit = false;
    for (auto _ : state) {
        hit = shapes_overlap(p.a, p.b);
        benchmark::DoNotOptimize(hit);
    }
    state.SetLabel(hit ? "overlap" : "apart");
}

// As a trigger pair in the step: the algorithm is kept, its manifold refreshed each time.
void bullet_kept_algorithm(benchmark::State& state, const Pair& p) {
    BulletPair bp(p.a, p.b);
    btCollisionObjectWrapper wa(nullptr, bp.a.getCollisionShape(), &bp.a, bp.a.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, bp.b.getCollisionShape(), &bp.b, bp.b.getWorldTransform(), -1, -1);
    btPersistentManifold* manifold = bp.dispatcher.getNewManifold(&bp.a, &bp.b);
    btCollisionAlgorithm* algo = bp.dispatcher.findAlgorithm(&wa, &wb, manifold, BT_CONTACT_POINT_ALGORITHMS);
    btDispatcherInfo info;
    bool hit = false;
    for (auto _ : state) {
        btManifoldResult result(&wa, &wb);
        result.setPersistentManifold(manifold);
        algo->processCollision(&wa, &wb, info, &result);
        result.refreshContactPoints();
        hit = false;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
            if (manifold->getContactPoint(i).getDistance() <= 0) hit = true;
        manifold->clearManifold();
        benchmark::DoNotOptimize(hit);
    }
    algo->~btCollisionAlgorithm();
    bp.dispatcher.freeCollisionAlgorithm(algo);
    bp.dispatcher.releaseManifold(manifold);
    state.SetLabel(hit ? "overlap" : "apart");
}

struct Ray {
    const char* name;
    WorldShape target;
    Vec3 from, to;
};

const Ray kRays[] = {
    {"ray_box", box(Vec3(0, 0.9f, 0), Vec3(0.5f, 1.5f, 5), Vec3(0, 30, 0)), Vec3(-10, 0.9f, 1),
     Vec3(10, 0.9f, -1)},
    {"ray_capsule", capsule(Vec3(0, 0.9f, 0), Vec3(0, 0.5f, 0), 0.4f), Vec3(-10, 0.9f, 0.1f),
     Vec3(10, 0.9f, 0.1f)},
    {"ray_sphere", sphere(Vec3(0, 0.9f, 0), 1), Vec3(-10, 1.2f, 0.1f), Vec3(10, 0.9f, 0.1f)},
};

void ours_ray(benchmark::State& state, const Ray& r) {
    const float len = glm::length(r.to - r.from);
    const Vec3 dir = (r.to - r.from) / len;
    ShapeRayHit hit;
    bool met = false;
    for (auto _ : state) {
        met = ray_shape(r.target, r.from, dir, len, &hit);
        benchmark::DoNotOptimize(hit);
    }
    state.SetLabel(met ? "hit" : "miss");
}

void bullet_ray(benchmark::State& state, const Ray& r) {
    BulletPair bp(r.target, r.target);
    const btTransform from(btQuaternion::getIdentity(), bt(r.from)),
        to(btQuaternion::getIdentity(), bt(r.to));
    bool met = false;
    for (auto _ : state) {
        btCollisionWorld::ClosestRayResultCallback cb(from.getOrigin(), to.getOrigin());
        btCollisionWorld::rayTestSingle(from, to, &bp.a, bp.a.getCollisionShape(), bp.a.getWorldTransform(),
                                        cb);
        met = cb.hasHit();
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
    state.SetLabel(met ? "hit" : "miss");
}

int register_all() {
    for (const Pair& p : kPairs) {
        benchmark::RegisterBenchmark((std::string("overlap/ours/") + p.name).c_str(), ours_overlap, p);
        benchmark::RegisterBenchmark((std::string("overlap/bullet_kept/") + p.name).c_str(),
                                     bullet_kept_algorithm, p);
    }
    for (const Ray& r : kRays) {
        benchmark::RegisterBenchmark((std::string("ray/ours/") + r.name).c_str(), ours_ray, r);
        benchmark::RegisterBenchmark((std::string("ray/bullet/") + r.name).c_str(), bullet_ray, r);
    }
    return 0;
}
const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
