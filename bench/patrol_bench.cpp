// The "patrol" scenario (v1) on this engine: N enemies walk nav mesh patrols on a 400 x 400 map
// with 20 walls, each watching for a player who circles the map, through a sphere trigger volume
// and a line cast. 7200 frames of 1/60 s, 6000 physics steps of 1/50 s, headless, as fast as the
// machine goes. Prints the RESULT line the comparison with other engines reads.
//
//   patrol_bench [N]      (N = 100 when not given)
//
// Engine pieces used as a game would: scene objects and components, the world's fixed-step
// physics (kinematic capsule bodies, child sphere triggers, the layer matrix, trigger enter and
// leave reports, line casts), the nav mesh baked by Recast with the scenario's fixed settings and
// Detour's straight paths, and timed routines for the 5 s waits (which therefore end at frame
// granularity, 1/60 s). The nav mesh is baked once and kept beside the program (patrol_bench.navmesh)
// for later runs, as another engine bakes it ahead in its editor.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/patrol_scenario.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace {

using namespace si;

using patrol::Counts;
using patrol::kStep;

// Layers: the scenario's WORLD, ENEMY and PLAYER, and one for the vision volumes (which nothing
// may detect; they detect only the player).
constexpr int kWorld = 0;    // "Default"
constexpr int kPlayer = 10;  // "Player"
constexpr int kEnemy = 11;   // "Enemy"
constexpr int kVision = 20;  // unnamed

class PatrolPlayer : public Component {
public:
    static constexpr const char* kTypeName = "BenchPatrolPlayer";
    Counts* stats = nullptr;
    void on_physics_step() override {
        // Runs first in every step (created before the enemies): moves the player (step 1 of 3).
        Vec2 at = patrol::player_at(++stats->physics_steps);
        transform().set_position(Vec3(at.x, patrol::kBodyY, at.y));
    }
};

class PatrolEnemy : public Component {
public:
    static constexpr const char* kTypeName = "BenchPatrolEnemy";
    enum class State { Walk, Wait, Chase };

    Counts* stats = nullptr;
    NavigationWorld* nav = nullptr;
    PhysicsWorld* physics = nullptr;
    SceneObject* player = nullptr;
    Vec2 a{0}, b{0};
    bool to_b = true;
    State state = State::Walk;
    bool need_path = true;
    std::vector<Vec2> path;
    size_t next = 0;
    bool player_inside = false;
    bool detected = false;

    static void describe(TypeBuilder<PatrolEnemy>& t) { t.routine("Wait", &PatrolEnemy::Wait); }

    Routine Wait() {
        co_await wait_seconds(patrol::kWaitSeconds);
        to_b = !to_b;
        ++stats->patrol_turns;
        state = State::Walk;
        need_path = true;
    }

    Vec2 here() const {
        Vec3 p = transform().position();
        return Vec2(p.x, p.z);
    }
    void place(Vec2 p) { transform().set_position(Vec3(p.x, patrol::kBodyY, p.y)); }

    void on_physics_step() override {
        // Vision.
        if (player_inside && !detected) {
            ++stats->rays;
            RaycastHit hit;
            const uint32_t mask = (1u << kWorld) | (1u << kPlayer);
            if (physics->linecast(transform().position(), player->transform().position(), &hit, mask,
                                  QueryTriggers::Ignore) &&
                hit.object() == player) {
                detected = true;
                ++stats->detections;
                state = State::Chase;
                stop_routine("Wait");
            }
        }
        // Movement.
        switch (state) {
            case State::Walk:
                walk();
                break;
            case State::Wait:
                break;
            case State::Chase:
                chase();
                break;
        }
    }

    void walk() {
        if (need_path) {
            ++stats->path_queries;
            Vec2 from = here(), to = to_b ? b : a;
            NavPath p = nav->find_path(Vec3(from.x, 0, from.y), Vec3(to.x, 0, to.y));
            path.clear();
            for (Vec3 c : p.corners) path.emplace_back(c.x, c.z);
            next = 1;  // the first corner is where we stand
            need_path = false;
        }
        Vec2 pos = here();
        float left = patrol::kWalkSpeed * kStep;
        while (left > 0.0f && next < path.size()) {
            Vec2 to = path[next];
            float d = glm::length(to - pos);
            if (d <= left) {
                pos = to;
                left -= d;
                ++next;
            } else {
                pos += (to - pos) / d * left;
                left = 0.0f;
            }
        }
        place(pos);
        if (next >= path.size()) {
            state = State::Wait;
            start_routine("Wait");
        }
    }

    void chase() {
        Vec3 pp = player->transform().position();
        Vec2 pos = here(), target(pp.x, pp.z);
        float d = glm::length(target - pos);
        if (d > patrol::kChaseStopDistance)
            pos += (target - pos) / d * std::min(patrol::kChaseSpeed * kStep, d - patrol::kChaseStopDistance);
        place(pos);
    }

    // Reports from the vision volume, a child collider of this enemy's body.
    void on_trigger_enter(Collider& other) override {
        if (&other.object() == player) player_inside = true;
    }
    void on_trigger_leave(Collider& other) override {
        if (&other.object() != player) return;
        player_inside = false;
        if (detected) {
            detected = false;
            if (state == State::Chase) {
                state = State::Walk;
                need_path = true;
            }
        }
    }
};

SceneObject& static_box(World& w, const char* name, patrol::Box box) {
    SceneObject& o = w.create_object(name);
    o.set_static(true);
    o.set_layer(kWorld);
    o.transform().set_position(box.centre);
    o.add_component<BoxCollider>().size = box.size;
    return o;
}

void capsule_body(SceneObject& o) {
    auto& c = o.add_component<CapsuleCollider>();
    c.radius = patrol::kCapsuleRadius;
    c.height = patrol::kCapsuleHeight;
    o.add_component<PhysicsBody>().is_kinematic = true;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = patrol::parse_n(argc, argv, "patrol_bench");
    if (n == 0) return 2;
    current_log().set_echo(false);
    auto setup_start = std::chrono::steady_clock::now();
    World w;
    Counts stats;
    PhysicsWorld& physics = w.system<PhysicsWorld>();
    physics.set_queries_hit_triggers(false);
    // Only vision volumes and the player ever pair.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            physics.set_layer_collision(i, j,
                                        (i == kVision && j == kPlayer) || (i == kPlayer && j == kVision));

    patrol::Lcg g;
    static_box(w, "Ground", patrol::ground());
    const std::vector<patrol::WallBox> walls = patrol::make_walls(g);
    for (const patrol::WallBox& wall : walls) static_box(w, "Wall", wall.box());

    NavigationWorld& nav = w.system<NavigationWorld>();
    auto bake_start = std::chrono::steady_clock::now();
    const std::filesystem::path baked = patrol::baked_nav_mesh_file(argv[0]);
    if (!nav.rebuild(patrol::nav_settings(), baked)) {
        std::fprintf(stderr, "patrol_bench: the nav mesh did not bake\n");
        return 1;
    }
    std::string error;
    if (!nav.from_baked_file() && !nav.write_baked_file(baked, &error))
        std::fprintf(stderr, "patrol_bench: the bake is not kept for the next run: %s\n", error.c_str());
    double bake_s = patrol::seconds_since(bake_start);

    SceneObject& player = w.create_object("Player");
    player.set_layer(kPlayer);
    player.transform().set_position(Vec3(150, patrol::kBodyY, 0));
    capsule_body(player);
    player.add_component<PatrolPlayer>().stats = &stats;

    std::vector<patrol::PatrolEnds> ends;
    for (int i = 0; i < n; ++i) {
        ends.push_back(patrol::next_patrol(g, walls));
        SceneObject& e = w.create_object("Enemy");
        e.set_layer(kEnemy);
        e.transform().set_position(Vec3(ends.back().a.x, patrol::kBodyY, ends.back().a.y));
        capsule_body(e);
        SceneObject& eye = w.create_object("Vision", &e);
        eye.set_layer(kVision);
        auto& vision = eye.add_component<SphereCollider>();
        vision.radius = patrol::kVisionRadius;
        vision.is_trigger = true;
        auto& pe = e.add_component<PatrolEnemy>();
        pe.stats = &stats;
        pe.nav = &nav;
        pe.physics = &physics;
        pe.player = &player;
        pe.a = ends.back().a;
        pe.b = ends.back().b;
    }
    double setup_s = patrol::seconds_since(setup_start);

    std::printf("walls 0..2, 19:");
    for (int i : {0, 1, 2, 19}) std::printf(" (%.4f, %.4f)", walls[i].cx, walls[i].cz);
    std::printf("\nenemy 0: A (%.4f, %.4f) B (%.4f, %.4f); LCG state after %d enemies: %u\n", ends[0].a.x,
                ends[0].a.y, ends[0].b.x, ends[0].b.y, n, g.state);
    std::printf("setup_s=%.3f navmesh_%s_s=%.3f navmesh_polys=%d\n", setup_s,
                nav.from_baked_file() ? "load" : "bake", bake_s, nav.nav_mesh().polygon_count());

    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < patrol::kFrames; ++f) w.step(patrol::kFrameDt);
    double wall_s = patrol::seconds_since(start);
    return patrol::report("patrol_bench", n, stats, wall_s) ? 0 : 1;
}
