// The "patrol" scenario (v1) with Bullet and Detour called directly: no scene objects, no
// components, no engine physics or navigation layer in the timed loop. It does the work
// patrol_bench does through the engine, so the engine's overhead is the ratio of the two.
//
//   patrol_raw [N]      (N = 100 when not given)
//
// Bullet: a dynamics world on its dynamic-tree broadphase (with the engine's 50 cm fattening);
// kinematic capsules for the enemies (group ENEMY, mask 0) and the player (PLAYER, mask VISION),
// pair-caching ghost spheres for the vision volumes (VISION, mask PLAYER) with an exact
// sphere-capsule test on the ghost's candidates, closest-hit ray tests for sight.
// Detour: nearest polygons, findPath and findStraightPath, as the engine's path query makes them.
// Setup (not timed) bakes the nav mesh with the engine's Recast bake, from the same boxes. The 5 s
// waits are a queue of wake times checked once a frame, after the frame's physics steps (frame
// granularity, as the engine's timed routines).

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <queue>
#include <vector>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_internal.h"
#include "engine/physics/collider.h"

namespace {

using si::Vec2;
using si::Vec3;

struct Lcg {
    uint32_t state = 1;
    double u() {
        state = 1664525u * state + 1013904223u;
        return double(state) / 4294967296.0;
    }
};

struct WallBox {
    double cx, cz, hx, hz;
};

constexpr int kWorld = 1, kEnemy = 2, kPlayer = 4, kVision = 8;
constexpr float kStep = 0.02f;

struct Enemy {
    enum class State { Walk, Wait, Chase };
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btPairCachingGhostObject> eye;
    Vec2 pos{0}, a{0}, b{0};
    bool to_b = true;
    State state = State::Walk;
    bool need_path = true;
    std::vector<Vec2> path;
    size_t next = 0;
    bool inside = false;
    bool detected = false;
    uint32_t wait_id = 0;  // the wait that counts; a cancelled one has an older number
};

struct Wake {
    double at;
    uint32_t enemy;
    uint32_t id;
    bool operator>(const Wake& o) const { return at != o.at ? at > o.at : enemy > o.enemy; }
};

bool ok(double x, double z, const std::vector<WallBox>& walls) {
    if (std::abs(x) > 190 || std::abs(z) > 190) return false;
    for (const WallBox& w : walls)
        if (std::abs(x - w.cx) <= w.hx + 1.5 && std::abs(z - w.cz) <= w.hz + 1.5) return false;
    return true;
}

// Sight: the first hit among the world and the player, never the caster's own body.
struct SightRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    SightRay(const btVector3& from, const btVector3& to, const btCollisionObject* s)
        : ClosestRayResultCallback(from, to), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && (proxy->m_collisionFilterGroup & (kWorld | kPlayer));
    }
};

// Sphere (centre, radius) against an upright capsule (centre, radius, half straight part).
bool sphere_meets_capsule(const btVector3& s, float sr, const btVector3& c, float cr, float half) {
    btVector3 d = s - c;
    float y = std::clamp(float(d.y()), -half, half);
    btVector3 nearest = c + btVector3(0, y, 0);
    float reach = sr + cr;
    return (s - nearest).length2() <= reach * reach;
}

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 100;
    if (n < 1) {
        std::fprintf(stderr, "patrol_raw: N must be a positive number, got \"%s\"\n",
                     argc > 1 ? argv[1] : "");
        return 2;
    }
    si::current_log().set_echo(false);
    auto setup_start = std::chrono::steady_clock::now();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    gDbvtMargin = 0.5f;
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghost_pairs;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<Vec3> nav_triangles;
    auto static_box = [&](Vec3 centre, Vec3 size) {
        auto shape = std::make_unique<btBoxShape>(btVector3(size.x / 2, size.y / 2, size.z / 2));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
        world.addCollisionObject(o.get(), kWorld, 0);
        shapes.push_back(std::move(shape));
        statics.push_back(std::move(o));
        si::ShapeDesc box;
        box.kind = si::ShapeKind::Box;
        box.size = size;
        si::shape_world_triangles(box, si::ShapePose{centre, si::Quat(1, 0, 0, 0), Vec3(1)}, nav_triangles);
    };

    Lcg g;
    static_box(Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
    std::vector<WallBox> walls;
    for (int i = 0; i < 20; ++i) {
        double cx = -180 + 360 * g.u(), cz = -180 + 360 * g.u();
        bool along_x = g.u() < 0.5;
        WallBox wb{cx, cz, along_x ? 5.0 : 0.5, along_x ? 0.5 : 5.0};
        walls.push_back(wb);
        static_box(Vec3(float(cx), 1.5f, float(cz)), Vec3(float(2 * wb.hx), 3, float(2 * wb.hz)));
    }

    si::NavMeshBuildSettings s;  // the scenario's table
    s.cell_size = 0.3f;
    s.cell_height = 0.2f;
    s.agent_height = 2.0f;
    s.agent_radius = 0.6f;
    s.agent_max_climb = 0.9f;
    s.agent_max_slope = 45.0f;
    s.region_min_size = 8.0f;
    s.region_merge_size = 20.0f;
    s.edge_max_length = 12.0f;
    s.edge_max_error = 1.3f;
    s.verts_per_poly = 6;
    s.detail_sample_distance = 6.0f;
    s.detail_sample_max_error = 1.0f;
    s.filter_low_hanging_obstacles = false;
    s.filter_ledge_spans = false;
    s.filter_walkable_low_height_spans = false;
    si::NavMesh nav;
    std::string error;
    if (!nav.build(nav_triangles, s, &error)) {
        std::fprintf(stderr, "patrol_raw: the nav mesh did not bake: %s\n", error.c_str());
        return 1;
    }
    const si::NavMesh::Detour& detour = *nav.detour();

    btCapsuleShape capsule(0.4f, 1.0f);
    btSphereShape vision(8.0f);
    auto kinematic = [&](Vec2 at, int group, int mask) {
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, &capsule);
        auto rb = std::make_unique<btRigidBody>(ci);
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->forceActivationState(DISABLE_DEACTIVATION);
        btTransform t(btQuaternion::getIdentity(), btVector3(at.x, 0.9f, at.y));
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
        world.addRigidBody(rb.get(), group, mask);
        return rb;
    };
    std::unique_ptr<btRigidBody> player = kinematic(Vec2(150, 0), kPlayer, kVision);

    std::vector<Enemy> enemies(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double ax, az, bx, bz;
        do {
            ax = -180 + 360 * g.u();
            az = -180 + 360 * g.u();
            double th = 2 * 3.14159265358979323846 * g.u();
            bx = ax + 20 * std::cos(th);
            bz = az + 20 * std::sin(th);
        } while (!ok(ax, az, walls) || !ok(bx, bz, walls));
        Enemy& e = enemies[size_t(i)];
        e.a = e.pos = Vec2(float(ax), float(az));
        e.b = Vec2(float(bx), float(bz));
        e.body = kinematic(e.pos, kEnemy, 0);
        e.eye = std::make_unique<btPairCachingGhostObject>();
        e.eye->setCollisionShape(&vision);
        e.eye->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        e.eye->setWorldTransform(e.body->getWorldTransform());
        world.addCollisionObject(e.eye.get(), kVision, kPlayer);
    }
    double setup_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - setup_start).count();
    std::printf("enemy 0: A (%.4f, %.4f) B (%.4f, %.4f); LCG state after %d enemies: %u\n", enemies[0].a.x,
                enemies[0].a.y, enemies[0].b.x, enemies[0].b.y, n, g.state);
    std::printf("setup_s=%.3f navmesh_polys=%d\n", setup_s, nav.polygon_count());

    long steps = 0, detections = 0, patrol_turns = 0, rays = 0, path_queries = 0;
    std::priority_queue<Wake, std::vector<Wake>, std::greater<Wake>> waits;
    double time = 0, accumulator = 0;
    const double frame_dt = 1.0 / 60.0, eps = 1e-7;
    std::vector<dtPolyRef> polys(si::kMaxPathPolys);
    std::vector<float> corners(size_t(si::kMaxPathCorners) * 3);
    const float search[3] = {2.0f, 4.0f, 2.0f};

    auto place = [](Enemy& e) {
        btTransform t(btQuaternion::getIdentity(), btVector3(e.pos.x, 0.9f, e.pos.y));
        e.body->setWorldTransform(t);
        e.eye->setWorldTransform(t);
    };
    auto find_path = [&](Enemy& e, Vec2 to) {
        e.path.clear();
        e.next = 1;  // the first corner is where it stands
        float sp[3], ep[3];
        const float from3[3] = {e.pos.x, 0, e.pos.y}, to3[3] = {to.x, 0, to.y};
        dtPolyRef start = 0, end = 0;
        if (dtStatusFailed(detour.query->findNearestPoly(from3, search, &detour.filter, &start, sp)) ||
            !start || dtStatusFailed(detour.query->findNearestPoly(to3, search, &detour.filter, &end, ep)) ||
            !end)
            return;
        int npolys = 0;
        dtStatus st = detour.query->findPath(start, end, sp, ep, &detour.filter, polys.data(), &npolys,
                                             si::kMaxPathPolys);
        if (dtStatusFailed(st) || npolys == 0) return;
        if (polys[size_t(npolys - 1)] != end) {
            float closest[3];
            detour.query->closestPointOnPoly(polys[size_t(npolys - 1)], ep, closest, nullptr);
            dtVcopy(ep, closest);
        }
        int count = 0;
        detour.query->findStraightPath(sp, ep, polys.data(), npolys, corners.data(), nullptr, nullptr, &count,
                                       si::kMaxPathCorners, 0);
        for (int i = 0; i < count; ++i)
            e.path.emplace_back(corners[size_t(3 * i)], corners[size_t(3 * i + 2)]);
    };

    auto physics_step = [&]() {
        long k = ++steps;
        double phi = (3.0 / 150.0) * (double(k) / 50.0);
        const Vec2 pp(float(150.0 * std::cos(phi)), float(150.0 * std::sin(phi)));
        const btVector3 player_at(pp.x, 0.9f, pp.y);
        player->setWorldTransform(btTransform(btQuaternion::getIdentity(), player_at));
        for (uint32_t i = 0; i < uint32_t(n); ++i) {
            Enemy& e = enemies[i];
            if (e.inside && !e.detected) {
                ++rays;
                const btVector3 from(e.pos.x, 0.9f, e.pos.y);
                SightRay ray(from, player_at, e.body.get());
                world.rayTest(from, player_at, ray);
                if (ray.hasHit() && ray.m_collisionObject == player.get()) {
                    e.detected = true;
                    ++detections;
                    e.state = Enemy::State::Chase;
                    ++e.wait_id;  // cancels a pending wait
                }
            }
            if (e.state == Enemy::State::Walk) {
                if (e.need_path) {
                    ++path_queries;
                    find_path(e, e.to_b ? e.b : e.a);
                    e.need_path = false;
                }
                float left = 0.5f * kStep;
                while (left > 0.0f && e.next < e.path.size()) {
                    Vec2 to = e.path[e.next];
                    float d = glm::length(to - e.pos);
                    if (d <= left) {
                        e.pos = to;
                        left -= d;
                        ++e.next;
                    } else {
                        e.pos += (to - e.pos) / d * left;
                        left = 0.0f;
                    }
                }
                place(e);
                if (e.next >= e.path.size()) {
                    e.state = Enemy::State::Wait;
                    waits.push(Wake{time + 5.0, i, ++e.wait_id});
                }
            } else if (e.state == Enemy::State::Chase) {
                float d = glm::length(pp - e.pos);
                if (d > 1.0f) e.pos += (pp - e.pos) / d * std::min(1.0f * kStep, d - 1.0f);
                place(e);
            }
        }
        world.stepSimulation(kStep, 0);
        // Enter and leave: the ghost's candidates, decided by the exact shapes.
        for (Enemy& e : enemies) {
            bool now = false;
            if (e.eye->getNumOverlappingObjects() > 0)
                for (int j = 0; j < e.eye->getNumOverlappingObjects(); ++j)
                    if (e.eye->getOverlappingObject(j) == player.get())
                        now = sphere_meets_capsule(e.eye->getWorldTransform().getOrigin(), 8.0f, player_at,
                                                   0.4f, 0.5f);
            if (now == e.inside) continue;
            e.inside = now;
            if (!now && e.detected) {
                e.detected = false;
                if (e.state == Enemy::State::Chase) {
                    e.state = Enemy::State::Walk;
                    e.need_path = true;
                }
            }
        }
    };

    const int frames = 7200;
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        time += frame_dt;
        accumulator += frame_dt;
        while (accumulator + eps >= kStep) {
            accumulator -= kStep;
            physics_step();
        }
        while (!waits.empty() && time + eps >= waits.top().at) {
            Wake w = waits.top();
            waits.pop();
            Enemy& e = enemies[w.enemy];
            if (w.id != e.wait_id || e.state != Enemy::State::Wait) continue;
            e.to_b = !e.to_b;
            ++patrol_turns;
            e.state = Enemy::State::Walk;
            e.need_path = true;
        }
    }
    double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("rays=%ld path_queries=%ld wait_granularity=frame\n", rays, path_queries);
    std::printf("RESULT n=%d frames=%d physics_steps=%ld wall_s=%.3f detections=%ld patrol_turns=%ld\n", n,
                frames, steps, wall_s, detections, patrol_turns);
    for (Enemy& e : enemies) {
        world.removeCollisionObject(e.eye.get());
        world.removeRigidBody(e.body.get());
    }
    world.removeRigidBody(player.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
    if (steps != 6000) {
        std::fprintf(stderr, "patrol_raw: %ld physics steps ran, not 6000\n", steps);
        return 1;
    }
    return 0;
}
