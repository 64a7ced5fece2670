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
// Setup (not timed) bakes the nav mesh with the engine's Recast bake, from the same boxes, once: the
// bake is kept beside the program (patrol_raw.navmesh) for later runs. The 5 s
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

#include "bench/patrol_scenario.h"
#include "engine/core/log.h"
#include "engine/navigation/baked_nav_mesh.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_internal.h"
#include "engine/physics/collider.h"

namespace {

using si::Vec2;
using si::Vec3;

// Single bits, since Bullet combines them in masks. Its default filter pairs two objects only if
// each one's group is in the other's mask.
constexpr int kWorld = 1, kEnemy = 2, kPlayer = 4, kVision = 8;
using patrol::kStep;

// One patrolling enemy. pos is the position the logic works on; place() copies it to body and eye,
// so a change to pos alone is not seen by Bullet.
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
    // Used through std::greater, this puts the earliest wake on top of the queue. Equal times go
    // by the lower enemy index, which keeps the order of wakes the same from run to run.
    bool operator>(const Wake& o) const { return at != o.at ? at > o.at : enemy > o.enemy; }
};

// Sight: the first hit among the world and the player, never the caster's own body.
struct SightRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    SightRay(const btVector3& from, const btVector3& to, const btCollisionObject* s)
        : ClosestRayResultCallback(from, to), self(s) {}
    // Replaces Bullet's own filter, which also asks the target's mask. The static boxes have mask
    // 0 and would be refused by it, so sight would pass through walls; here the group alone
    // decides.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && (proxy->m_collisionFilterGroup & (kWorld | kPlayer));
    }
};

// Sphere (centre, radius) against an upright capsule (centre, radius, half straight part).
bool sphere_meets_capsule(const btVector3& s, float sr, const btVector3& c, float cr, float half) {
    // Clamping the height difference finds the nearest point on the capsule's axis. With half 0.5
    // and a sphere 2 above the centre, that point is 0.5 up and the distance compared is 1.5.
    // Touching counts as meeting.
    btVector3 d = s - c;
    float y = std::clamp(float(d.y()), -half, half);
    btVector3 nearest = c + btVector3(0, y, 0);
    float reach = sr + cr;
    return (s - nearest).length2() <= reach * reach;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = patrol::parse_n(argc, argv, "patrol_raw");
    if (n == 0) return 2;
    si::current_log().set_echo(false);
    auto setup_start = std::chrono::steady_clock::now();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    // A global of Bullet, not a setting of one broadphase, so it is set before anything enters the
    // tree.
    gDbvtMargin = 0.5f;
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghost_pairs;
    // Without this callback the ghosts' overlap lists stay empty and no enemy would ever notice
    // the player.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet then refreshes the bounding boxes of active objects only, which is why the kinematic
    // bodies below are kept from deactivating.
    world.setForceUpdateAllAabbs(false);

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<Vec3> nav_triangles;
    // Each box goes both into the collision world and into the triangles for the nav mesh, so
    // sight and walking agree on the walls. btBoxShape takes half sizes. Mask 0 means a box forms
    // no pairs and is met by rays only.
    auto static_box = [&](patrol::Box b) {
        const Vec3 centre = b.centre, size = b.size;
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

    // The walls and then the patrols draw from this one generator, so the order of the draws
    // decides the layout. Changing it gives another scenario than patrol_bench runs; the state
    // printed after setup lets the two be compared.
    patrol::Lcg g;
    static_box(patrol::ground());
    const std::vector<patrol::WallBox> walls = patrol::make_walls(g);
    for (const patrol::WallBox& wall : walls) static_box(wall.box());

    const si::NavMeshBuildSettings s = patrol::nav_settings();
    si::NavMesh nav;
    std::string error;
    const std::filesystem::path baked_file = patrol::baked_nav_mesh_file(argv[0]);
    // The key comes from the triangles and the settings, so a kept bake made from other geometry
    // does not match and is baked again.
    const uint64_t key = si::nav_bake_key(nav_triangles, s);
    auto bake_start = std::chrono::steady_clock::now();
    std::optional<si::BakedNavMesh> baked =
        std::filesystem::exists(baked_file) ? si::read_baked_nav_mesh(baked_file, &error) : std::nullopt;
    // A missing file, another key or a failed load all lead to a fresh bake; only a failed bake
    // ends the run.
    const bool loaded = baked && baked->key == key && nav.load(baked->tile, baked->polygons, s, &error);
    if (!loaded) {
        if (!nav.build(nav_triangles, s, &error)) {
            std::fprintf(stderr, "patrol_raw: the nav mesh did not bake: %s\n", error.c_str());
            return 1;
        }
        if (!si::write_baked_nav_mesh(baked_file, {key, nav.polygon_count(), nav.tile_data()}, &error))
            std::fprintf(stderr, "patrol_raw: the bake is not kept for the next run: %s %s\n",
                         baked_file.string().c_str(), error.c_str());
    }
    const double bake_s = patrol::seconds_since(bake_start);
    const si::NavMesh::Detour& detour = *nav.detour();

    // Bullet wants the length between the centres of the two caps, not the full height: a capsule
    // 2 high with radius 0.5 is given 1. All bodies share this shape.
    btCapsuleShape capsule(patrol::kCapsuleRadius, patrol::kCapsuleHeight - 2 * patrol::kCapsuleRadius);
    btSphereShape vision(patrol::kVisionRadius);
    auto kinematic = [&](Vec2 at, int group, int mask) {
        // With no motion state, Bullet takes a kinematic body's position straight from the world
        // transform that place() and physics_step set.
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, &capsule);
        auto rb = std::make_unique<btRigidBody>(ci);
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->forceActivationState(DISABLE_DEACTIVATION);
        btTransform t(btQuaternion::getIdentity(), btVector3(at.x, patrol::kBodyY, at.y));
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
        world.addRigidBody(rb.get(), group, mask);
        return rb;
    };
    std::unique_ptr<btRigidBody> player = kinematic(Vec2(150, 0), kPlayer, kVision);

    // A wake names its enemy by its index here, so the vector must not be reordered during the
    // run.
    std::vector<Enemy> enemies(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const patrol::PatrolEnds ends = patrol::next_patrol(g, walls);
        Enemy& e = enemies[size_t(i)];
        e.a = e.pos = ends.a;
        e.b = ends.b;
        e.body = kinematic(e.pos, kEnemy, 0);
        e.eye = std::make_unique<btPairCachingGhostObject>();
        e.eye->setCollisionShape(&vision);
        e.eye->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        e.eye->setWorldTransform(e.body->getWorldTransform());
        world.addCollisionObject(e.eye.get(), kVision, kPlayer);
    }
    double setup_s = patrol::seconds_since(setup_start);
    std::printf("enemy 0: A (%.4f, %.4f) B (%.4f, %.4f); LCG state after %d enemies: %u\n", enemies[0].a.x,
                enemies[0].a.y, enemies[0].b.x, enemies[0].b.y, n, g.state);
    std::printf("setup_s=%.3f navmesh_%s_s=%.3f navmesh_polys=%d\n", setup_s, loaded ? "load" : "bake",
                bake_s, nav.polygon_count());

    patrol::Counts c;
    std::priority_queue<Wake, std::vector<Wake>, std::greater<Wake>> waits;
    double time = 0, accumulator = 0;
    // Absorbs rounding in the summed frame times. Six frames of 1/60 s should give five steps of
    // 1/50 s; a sum that falls just short would push a step or a wake to the next frame.
    const double eps = 1e-7;
    // Scratch buffers shared by all path queries and overwritten by each, so that a query does not
    // allocate them in the timed loop.
    std::vector<dtPolyRef> polys(si::kMaxPathPolys);
    std::vector<float> corners(size_t(si::kMaxPathCorners) * 3);
    const float search[3] = {2.0f, 4.0f, 2.0f};

    auto place = [](Enemy& e) {
        btTransform t(btQuaternion::getIdentity(), btVector3(e.pos.x, patrol::kBodyY, e.pos.y));
        e.body->setWorldTransform(t);
        e.eye->setWorldTransform(t);
    };
    // On failure the path stays empty while next is 1, so the walker counts as arrived: it waits,
    // turns round and then tries its other end.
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
        // Detour returns a partial path when the goal can't be reached. The end point is then
        // moved onto the last polygon it did reach, so that the corners stop there.
        if (polys[size_t(npolys - 1)] != end) {
            float closest[3];
            detour.query->closestPointOnPoly(polys[size_t(npolys - 1)], ep, closest, nullptr);
            dtVcopy(ep, closest);
        }
        int count = 0;
        detour.query->findStraightPath(sp, ep, polys.data(), npolys, corners.data(), nullptr, nullptr, &count,
                                       si::kMaxPathCorners, 0);
        // Corners come packed as three floats each; x and z are kept and the height is dropped.
        for (int i = 0; i < count; ++i)
            e.path.emplace_back(corners[size_t(3 * i)], corners[size_t(3 * i + 2)]);
    };

    // One step, in a fixed order: the player moves, each enemy looks and moves, Bullet refreshes
    // the overlaps, then entering and leaving are worked out. An enemy thus acts on the overlap of
    // the step before.
    auto physics_step = [&]() {
        const Vec2 pp = patrol::player_at(++c.physics_steps);
        const btVector3 player_at(pp.x, patrol::kBodyY, pp.y);
        player->setWorldTransform(btTransform(btQuaternion::getIdentity(), player_at));
        for (uint32_t i = 0; i < uint32_t(n); ++i) {
            Enemy& e = enemies[i];
            if (e.inside && !e.detected) {
                ++c.rays;
                const btVector3 from(e.pos.x, patrol::kBodyY, e.pos.y);
                SightRay ray(from, player_at, e.body.get());
                world.rayTest(from, player_at, ray);
                // A wall nearer than the player is the closest hit, so nothing is detected and the
                // ray is cast again next step, as long as the player stays inside.
                if (ray.hasHit() && ray.m_collisionObject == player.get()) {
                    e.detected = true;
                    ++c.detections;
                    e.state = Enemy::State::Chase;
                    ++e.wait_id;  // cancels a pending wait
                }
            }
            if (e.state == Enemy::State::Walk) {
                if (e.need_path) {
                    ++c.path_queries;
                    find_path(e, e.to_b ? e.b : e.a);
                    e.need_path = false;
                }
                float left = patrol::kWalkSpeed * kStep;
                // Distance left over at a corner is spent on the next stretch: with 0.10 to go and
                // the corner 0.04 away, 0.06 carries on. The division below needs d above left, so
                // d is never zero there.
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
                    // time already includes the current frame. The raised wait_id stamps this wake
                    // and makes any older one for the same enemy stale.
                    waits.push(Wake{time + patrol::kWaitSeconds, i, ++e.wait_id});
                }
            } else if (e.state == Enemy::State::Chase) {
                float d = glm::length(pp - e.pos);
                // The smaller of a full stride and the gap that remains, so a chaser stops at the
                // stop distance and does not overshoot it.
                if (d > patrol::kChaseStopDistance)
                    e.pos += (pp - e.pos) / d *
                             std::min(patrol::kChaseSpeed * kStep, d - patrol::kChaseStopDistance);
                place(e);
            }
        }
        // With 0 substeps Bullet advances once by exactly the time passed in and does no time
        // keeping of its own; the frame loop does that.
        world.stepSimulation(kStep, 0);
        // Enter and leave: the ghost's candidates, decided by the exact shapes.
        for (Enemy& e : enemies) {
            bool now = false;
            if (e.eye->getNumOverlappingObjects() > 0)
                for (int j = 0; j < e.eye->getNumOverlappingObjects(); ++j)
                    if (e.eye->getOverlappingObject(j) == player.get())
                        now = sphere_meets_capsule(e.eye->getWorldTransform().getOrigin(),
                                                   patrol::kVisionRadius, player_at, patrol::kCapsuleRadius,
                                                   patrol::kCapsuleHeight / 2 - patrol::kCapsuleRadius);
            // Only a change matters from here on, like a trigger's enter and leave reports.
            if (now == e.inside) continue;
            e.inside = now;
            if (!now && e.detected) {
                e.detected = false;
                if (e.state == Enemy::State::Chase) {
                    e.state = Enemy::State::Walk;
                    // The chase has left the old path, so a new one is needed. to_b is unchanged,
                    // so the enemy heads for the same end as before.
                    e.need_path = true;
                }
            }
        }
    };

    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < patrol::kFrames; ++f) {
        time += patrol::kFrameDt;
        accumulator += patrol::kFrameDt;
        // A frame is shorter than a step: the first leaves 0.0167 s and runs none, the second
        // makes 0.0333 s, runs one step and keeps 0.0133 s.
        while (accumulator + eps >= kStep) {
            accumulator -= kStep;
            physics_step();
        }
        while (!waits.empty() && time + eps >= waits.top().at) {
            Wake w = waits.top();
            waits.pop();
            Enemy& e = enemies[w.enemy];
            // A wake can't be taken out of the middle of the queue, so one cancelled by a
            // detection stays in it and is dropped here by its old id.
            if (w.id != e.wait_id || e.state != Enemy::State::Wait) continue;
            e.to_b = !e.to_b;
            ++c.patrol_turns;
            e.state = Enemy::State::Walk;
            e.need_path = true;
        }
    }
    double wall_s = patrol::seconds_since(start);
    const bool all_steps = patrol::report("patrol_raw", n, c, wall_s);
    // The world holds plain pointers, and these objects, declared after it, are destroyed before
    // it. They are taken out first so that it does not touch freed ones.
    for (Enemy& e : enemies) {
        world.removeCollisionObject(e.eye.get());
        world.removeRigidBody(e.body.get());
    }
    world.removeRigidBody(player.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
    return all_steps ? 0 : 1;
}
