// Physics costs that a later comparison with another engine will use:
//   - one physics step with 1,000 dynamic bodies falling onto a floor through 1,000 trigger volumes
//     (the step cost averaged over the first 3 s, from the same start every time);
//   - one physics step with 1,000 kinematic bodies sweeping through 1,000 trigger volumes (a steady
//     load: nothing falls asleep);
//   - 1,000 ray casts into a field of 1,000 boxes.
// Each benchmark iteration does a fixed amount of work from a fixed start, so the figures repeat.
// Counters: per_step (time of one physics step) or per_ray (time of one ray cast).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace {

using namespace si;

constexpr double kStep = 0.02;  // a frame of this length runs exactly one physics step

struct Lcg {
    uint32_t state = 12345;
    float u() {
        state = 1664525u * state + 1013904223u;
        return float(double(state) / 4294967296.0);
    }
};

void floor_of(World& w, float size) {
    SceneObject& g = w.create_object("Ground");
    g.set_static(true);
    g.transform().set_position(Vec3(0, -0.5f, 0));
    g.add_component<BoxCollider>().size = Vec3(size, 1, size);
}

// 1,000 trigger boxes in a 25 x 40 grid over a 100 x 100 area, 2 m up.
void trigger_grid(World& w) {
    for (int i = 0; i < 1000; ++i) {
        SceneObject& t = w.create_object("Zone");
        t.transform().set_position(Vec3(-48.0f + 4.0f * float(i % 25), 2.0f, -48.0f + 2.5f * float(i / 25)));
        auto& box = t.add_component<BoxCollider>();
        box.size = Vec3(2, 1, 1.5f);
        box.is_trigger = true;
    }
}

std::unique_ptr<World> falling_world() {
    auto w = std::make_unique<World>();
    floor_of(*w, 120);
    trigger_grid(*w);
    Lcg g;
    for (int i = 0; i < 1000; ++i) {
        SceneObject& b = w->create_object("Body");
        b.transform().set_position(Vec3(-45 + 90 * g.u(), 3 + 6 * g.u(), -45 + 90 * g.u()));
        b.transform().set_euler_angles_world(Vec3(0, 360 * g.u(), 0));
        if (i % 2)
            b.add_component<BoxCollider>().size = Vec3(0.8f);
        else
            b.add_component<SphereCollider>().radius = 0.4f;
        b.add_component<PhysicsBody>();
    }
    w->step(kStep);  // colliders in place, first pairs found
    return w;
}

void BM_PhysicsStep_1000FallingBodies_1000Triggers(benchmark::State& state) {
    current_log().set_echo(false);
    const int steps = 150;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = falling_world();
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i) w->step(kStep);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["per_step"] =
        benchmark::Counter(double(steps) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep_1000FallingBodies_1000Triggers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Kinematic bodies on circles of 2 m round fixed points of a grid, so that each one enters and
// leaves trigger volumes all the time.
class Circler : public Component {
public:
    static constexpr const char* kTypeName = "BenchCircler";
    Vec3 centre{0.0f};
    float phase = 0;
    long step = 0;
    void on_physics_step() override {
        float a = phase + 0.05f * float(++step);
        transform().set_position(centre + Vec3(2.0f * std::cos(a), 0, 2.0f * std::sin(a)));
    }
};

void BM_PhysicsStep_1000KinematicBodies_1000Triggers(benchmark::State& state) {
    current_log().set_echo(false);
    World w;
    floor_of(w, 120);
    trigger_grid(w);
    Lcg g;
    for (int i = 0; i < 1000; ++i) {
        SceneObject& b = w.create_object("Mover");
        b.add_component<SphereCollider>().radius = 0.5f;
        b.add_component<PhysicsBody>().is_kinematic = true;
        auto& c = b.add_component<Circler>();
        c.centre = Vec3(-48 + 96 * g.u(), 2.0f, -48 + 96 * g.u());
        c.phase = 6.2831853f * g.u();
    }
    for (int i = 0; i < 50; ++i) w.step(kStep);  // a steady state of pairs
    for (auto _ : state) w.step(kStep);
    state.counters["per_step"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep_1000KinematicBodies_1000Triggers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Raycast_1000Rays_1000Boxes(benchmark::State& state) {
    current_log().set_echo(false);
    World w;
    floor_of(w, 220);
    Lcg g;
    for (int i = 0; i < 1000; ++i) {
        SceneObject& b = w.create_object("Box");
        b.set_static(true);
        b.transform().set_position(Vec3(-100 + 200 * g.u(), 1.5f, -100 + 200 * g.u()));
        b.transform().set_euler_angles_world(Vec3(0, 360 * g.u(), 0));
        b.add_component<BoxCollider>().size = Vec3(1 + 3 * g.u(), 3, 1 + 3 * g.u());
    }
    PhysicsWorld& p = w.system<PhysicsWorld>();
    w.step(kStep);
    struct Ray {
        Vec3 from, dir;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 1000; ++i) {
        float a = 6.2831853f * g.u();
        rays.push_back(
            {Vec3(-100 + 200 * g.u(), 1.0f, -100 + 200 * g.u()), Vec3(std::cos(a), -0.01f, std::sin(a))});
    }
    long hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            RaycastHit hit;
            hits += p.raycast(r.from, r.dir, &hit, 100.0f);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_fraction"] = double(hits) / (1000.0 * double(state.iterations()));
    state.counters["per_ray"] = benchmark::Counter(1000.0 * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Raycast_1000Rays_1000Boxes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
