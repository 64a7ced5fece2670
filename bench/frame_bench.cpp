// Cost of the frame loop: N objects with an every-frame component and M running timed routines.

#include <benchmark/benchmark.h>

#include "engine/scene/world.h"

namespace {

// Does next to no work of its own, one clock read and one addition, so the time measured is mostly
// the frame loop's.
class Ticker : public si::Component {
public:
    static constexpr const char* kTypeName = "BenchTicker";
    float value = 0;
    void on_frame() override { value += float(world().time().delta_time()); }
};

class Waiter : public si::Component {
public:
    static constexpr const char* kTypeName = "BenchWaiter";
    int laps = 0;
    si::Routine Loop() {
        while (true) {
            // 0.05 s is three frames of 1/60 s, so in most frames a routine is waiting and not
            // resumed.
            co_await si::wait_seconds(0.05);
            ++laps;
        }
    }
};

void BM_Frame(benchmark::State& state) {
    si::current_log().set_echo(false);
    const int objects = int(state.range(0));
    const int routines = int(state.range(1));
    si::World w;
    for (int i = 0; i < objects; ++i) w.create_object("T").add_component<Ticker>();
    for (int i = 0; i < routines; ++i) {
        auto& c = w.create_object("W").add_component<Waiter>();
        c.start_routine("Loop", c.Loop());
    }
    // One untimed step keeps first-frame work out of the measurement.
    w.step(1.0 / 60);
    for (auto _ : state) w.step(1.0 / 60);
    // Inverted rate: time divided by iterations and by count, so a 1 ms frame with 1000 components
    // reads as 1 us each.
    state.counters["per_component"] =
        benchmark::Counter(double(objects + routines),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Frame)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({10000, 10000});

}  // namespace

BENCHMARK_MAIN();
