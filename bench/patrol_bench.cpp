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
// granularity, 1/60 s).

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace {

using namespace si;

// The scenario's generator: Numerical Recipes' 32-bit LCG, seed 1, as doubles in [0, 1).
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

// Layers: the scenario's WORLD, ENEMY and PLAYER, and one for the vision volumes (which nothing
// may detect; they detect only the player).
constexpr int kWorld = 0;    // "Default"
constexpr int kPlayer = 10;  // "Player"
constexpr int kEnemy = 11;   // "Enemy"
constexpr int kVision = 20;  // unnamed

struct Stats {
    long physics_steps = 0;
    long detections = 0;
    long patrol_turns = 0;
    long rays = 0;
    long path_queries = 0;
};

class PatrolPlayer : public Component {
public:
    static constexpr const char* kTypeName = "BenchPatrolPlayer";
    Stats* stats = nullptr;
    void on_physics_step() override {
        // Runs first in every step (created before the enemies): moves the player (step 1 of 3).
        long k = ++stats->physics_steps;
        double phi = (3.0 / 150.0) * (double(k) / 50.0);
        transform().set_position(Vec3(float(150.0 * std::cos(phi)), 0.9f, float(150.0 * std::sin(phi))));
    }
};

class PatrolEnemy : public Component {
public:
    static constexpr const char* kTypeName = "BenchPatrolEnemy";
    enum class State { Walk, Wait, Chase };

    Stats* stats = nullptr;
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
        co_await wait_seconds(5.0);
        to_b = !to_b;
        ++stats->patrol_turns;
        state = State::Walk;
        need_path = true;
    }

    Vec2 here() const {
        Vec3 p = transform().position();
        return Vec2(p.x, p.z);
    }
    void place(Vec2 p) { transform().set_position(Vec3(p.x, 0.9f, p.y)); }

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
        float left = 0.5f * 0.02f;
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
        if (d > 1.0f) pos += (target - pos) / d * std::min(1.0f * 0.02f, d - 1.0f);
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

bool ok(double x, double z, const std::vector<WallBox>& walls) {
    if (std::abs(x) > 190 || std::abs(z) > 190) return false;
    for (const WallBox& w : walls)
        if (std::abs(x - w.cx) <= w.hx + 1.5 && std::abs(z - w.cz) <= w.hz + 1.5) return false;
    return true;
}

SceneObject& static_box(World& w, const char* name, Vec3 centre, Vec3 size) {
    SceneObject& o = w.create_object(name);
    o.set_static(true);
    o.set_layer(kWorld);
    o.transform().set_position(centre);
    o.add_component<BoxCollider>().size = size;
    return o;
}

void capsule_body(SceneObject& o) {
    auto& c = o.add_component<CapsuleCollider>();
    c.radius = 0.4f;
    c.height = 1.8f;
    o.add_component<PhysicsBody>().is_kinematic = true;
}

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 100;
    if (n < 1) {
        std::fprintf(stderr, "patrol_bench: N must be a positive number, got \"%s\"\n",
                     argc > 1 ? argv[1] : "");
        return 2;
    }
    current_log().set_echo(false);
    auto setup_start = std::chrono::steady_clock::now();
    World w;
    Stats stats;
    PhysicsWorld& physics = w.system<PhysicsWorld>();
    physics.set_queries_hit_triggers(false);
    // Only vision volumes and the player ever pair.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            physics.set_layer_collision(i, j,
                                        (i == kVision && j == kPlayer) || (i == kPlayer && j == kVision));

    Lcg g;
    static_box(w, "Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
    std::vector<WallBox> walls;
    for (int i = 0; i < 20; ++i) {
        double cx = -180 + 360 * g.u(), cz = -180 + 360 * g.u();
        bool along_x = g.u() < 0.5;
        WallBox wb{cx, cz, along_x ? 5.0 : 0.5, along_x ? 0.5 : 5.0};
        walls.push_back(wb);
        static_box(w, "Wall", Vec3(float(cx), 1.5f, float(cz)), Vec3(float(2 * wb.hx), 3, float(2 * wb.hz)));
    }

    NavMeshBuildSettings nav_settings;  // the scenario's table
    nav_settings.cell_size = 0.3f;
    nav_settings.cell_height = 0.2f;
    nav_settings.agent_height = 2.0f;
    nav_settings.agent_radius = 0.6f;
    nav_settings.agent_max_climb = 0.9f;
    nav_settings.agent_max_slope = 45.0f;
    nav_settings.region_min_size = 8.0f;
    nav_settings.region_merge_size = 20.0f;
    nav_settings.edge_max_length = 12.0f;
    nav_settings.edge_max_error = 1.3f;
    nav_settings.verts_per_poly = 6;
    nav_settings.detail_sample_distance = 6.0f;
    nav_settings.detail_sample_max_error = 1.0f;
    nav_settings.filter_low_hanging_obstacles = false;
    nav_settings.filter_ledge_spans = false;
    nav_settings.filter_walkable_low_height_spans = false;
    NavigationWorld& nav = w.system<NavigationWorld>();
    auto bake_start = std::chrono::steady_clock::now();
    if (!nav.rebuild(nav_settings)) {
        std::fprintf(stderr, "patrol_bench: the nav mesh did not bake\n");
        return 1;
    }
    double bake_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - bake_start).count();

    SceneObject& player = w.create_object("Player");
    player.set_layer(kPlayer);
    player.transform().set_position(Vec3(150, 0.9f, 0));
    capsule_body(player);
    player.add_component<PatrolPlayer>().stats = &stats;

    std::vector<std::pair<Vec2, Vec2>> ends;
    for (int i = 0; i < n; ++i) {
        double ax, az, bx, bz;
        do {
            ax = -180 + 360 * g.u();
            az = -180 + 360 * g.u();
            double th = 2 * 3.14159265358979323846 * g.u();
            bx = ax + 20 * std::cos(th);
            bz = az + 20 * std::sin(th);
        } while (!ok(ax, az, walls) || !ok(bx, bz, walls));
        ends.push_back({Vec2(float(ax), float(az)), Vec2(float(bx), float(bz))});
        SceneObject& e = w.create_object("Enemy");
        e.set_layer(kEnemy);
        e.transform().set_position(Vec3(float(ax), 0.9f, float(az)));
        capsule_body(e);
        SceneObject& eye = w.create_object("Vision", &e);
        eye.set_layer(kVision);
        auto& vision = eye.add_component<SphereCollider>();
        vision.radius = 8.0f;
        vision.is_trigger = true;
        auto& pe = e.add_component<PatrolEnemy>();
        pe.stats = &stats;
        pe.nav = &nav;
        pe.physics = &physics;
        pe.player = &player;
        pe.a = ends.back().first;
        pe.b = ends.back().second;
    }
    double setup_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - setup_start).count();

    std::printf("walls 0..2, 19:");
    for (int i : {0, 1, 2, 19}) std::printf(" (%.4f, %.4f)", walls[i].cx, walls[i].cz);
    std::printf("\nenemy 0: A (%.4f, %.4f) B (%.4f, %.4f); LCG state after %d enemies: %u\n", ends[0].first.x,
                ends[0].first.y, ends[0].second.x, ends[0].second.y, n, g.state);
    std::printf("setup_s=%.3f navmesh_bake_s=%.3f navmesh_polys=%d\n", setup_s, bake_s,
                nav.nav_mesh().polygon_count());

    const int frames = 7200;
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) w.step(1.0 / 60.0);
    double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("rays=%ld path_queries=%ld wait_granularity=frame\n", stats.rays, stats.path_queries);
    std::printf("RESULT n=%d frames=%d physics_steps=%ld wall_s=%.3f detections=%ld patrol_turns=%ld\n", n,
                frames, stats.physics_steps, wall_s, stats.detections, stats.patrol_turns);
    if (stats.physics_steps != 6000) {
        std::fprintf(stderr, "patrol_bench: %ld physics steps ran, not 6000\n", stats.physics_steps);
        return 1;
    }
    return 0;
}
