#pragma once
// The "patrol" scenario (v1), the part patrol_bench (through the engine) and patrol_raw (on Bullet
// and Detour directly) share, so both do the same work from the same numbers: its random
// numbers, the map (a 400 x 400 ground and 20 walls), the enemies' patrol ends, the nav mesh
// settings, the sizes, speeds and times, the player's circle and the RESULT line.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/navigation/nav_mesh.h"

namespace patrol {

using si::Vec2;
using si::Vec3;

// Time: 7200 frames of 1/60 s run 6000 physics steps of 1/50 s.
constexpr int kFrames = 7200;
constexpr long kPhysicsSteps = 6000;
constexpr double kFrameDt = 1.0 / 60.0;
constexpr float kStep = 0.02f;

// Bodies: enemies and the player are upright capsules centred 0.9 above the ground.
constexpr float kCapsuleRadius = 0.4f;
constexpr float kCapsuleHeight = 1.8f;  // end to end; the straight part is 1.0
constexpr float kBodyY = 0.9f;
constexpr float kVisionRadius = 8.0f;

// Enemies: walk at 0.5 along their path, wait 5 s at each end, chase at 1.0 up to 1.0 away.
constexpr float kWalkSpeed = 0.5f;
constexpr float kChaseSpeed = 1.0f;
constexpr float kChaseStopDistance = 1.0f;
constexpr double kWaitSeconds = 5.0;

// The scenario's generator: Numerical Recipes' 32-bit LCG, seed 1, as doubles in [0, 1).
struct Lcg {
    uint32_t state = 1;
    double u() {
        state = 1664525u * state + 1013904223u;
        return double(state) / 4294967296.0;
    }
};

struct Box {
    Vec3 centre, size;
};

struct WallBox {
    double cx, cz, hx, hz;
    Box box() const { return {Vec3(float(cx), 1.5f, float(cz)), Vec3(float(2 * hx), 3, float(2 * hz))}; }
};

inline Box ground() {
    return {Vec3(0, -0.5f, 0), Vec3(400, 1, 400)};
}

// The 20 walls, the generator's first 60 draws.
inline std::vector<WallBox> make_walls(Lcg& g) {
    std::vector<WallBox> walls;
    for (int i = 0; i < 20; ++i) {
        double cx = -180 + 360 * g.u(), cz = -180 + 360 * g.u();
        bool along_x = g.u() < 0.5;
        walls.push_back(WallBox{cx, cz, along_x ? 5.0 : 0.5, along_x ? 0.5 : 5.0});
    }
    return walls;
}

inline bool ok(double x, double z, const std::vector<WallBox>& walls) {
    if (std::abs(x) > 190 || std::abs(z) > 190) return false;
    for (const WallBox& w : walls)
        if (std::abs(x - w.cx) <= w.hx + 1.5 && std::abs(z - w.cz) <= w.hz + 1.5) return false;
    return true;
}

struct PatrolEnds {
    Vec2 a, b;  // starts at a, walks to b first
};

// The next enemy's ends, by rejection sampling: both in the map and clear of every wall.
inline PatrolEnds next_patrol(Lcg& g, const std::vector<WallBox>& walls) {
    double ax, az, bx, bz;
    do {
        ax = -180 + 360 * g.u();
        az = -180 + 360 * g.u();
        double th = 2 * 3.14159265358979323846 * g.u();
        bx = ax + 20 * std::cos(th);
        bz = az + 20 * std::sin(th);
    } while (!ok(ax, az, walls) || !ok(bx, bz, walls));
    return {Vec2(float(ax), float(az)), Vec2(float(bx), float(bz))};
}

// Where the player stands during physics step k (from 1): a circle of 150 at 3 units/s.
inline Vec2 player_at(long k) {
    double phi = (3.0 / 150.0) * (double(k) / 50.0);
    return Vec2(float(150.0 * std::cos(phi)), float(150.0 * std::sin(phi)));
}

// The scenario's table, as Recast settings.
inline si::NavMeshBuildSettings nav_settings() {
    si::NavMeshBuildSettings s;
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
    return s;
}

// The bake is setup work that may be done ahead: it is kept beside the program, and a run takes
// it when it was baked from the same boxes and settings.
inline std::filesystem::path baked_nav_mesh_file(const char* argv0) {
    std::filesystem::path p(argv0);
    return p.replace_extension(".navmesh");
}

// N from the command line (100 when not given); 0 and a message when it is not a positive number.
inline int parse_n(int argc, char** argv, const char* program) {
    if (argc < 2) return 100;
    char* end = nullptr;
    long n = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || n < 1 || n > 1000000) {
        std::fprintf(stderr, "%s: N must be a whole number from 1 to 1000000, got \"%s\"\n", program,
                     argv[1]);
        return 0;
    }
    return int(n);
}

struct Counts {
    long physics_steps = 0;
    long detections = 0;
    long patrol_turns = 0;
    long rays = 0;
    long path_queries = 0;
};

inline double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The RESULT line and the diagnostics before it; false (and why) when the run missed steps.
inline bool report(const char* program, int n, const Counts& c, double wall_s) {
    std::printf("rays=%ld path_queries=%ld wait_granularity=frame\n", c.rays, c.path_queries);
    std::printf("RESULT n=%d frames=%d physics_steps=%ld wall_s=%.3f detections=%ld patrol_turns=%ld\n", n,
                kFrames, c.physics_steps, wall_s, c.detections, c.patrol_turns);
    if (c.physics_steps == kPhysicsSteps) return true;
    std::fprintf(stderr, "%s: %ld physics steps ran, not %ld\n", program, c.physics_steps, kPhysicsSteps);
    return false;
}

}  // namespace patrol
