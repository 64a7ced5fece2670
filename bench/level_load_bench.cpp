// How long each scene of the build list takes to load: reading and checking the file, building
// and adopting its objects (created and enabled calls, nav mesh bake) and its first frame. Every
// scene should stay under 50 ms. One benchmark per scene, named after it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "game/game_types.h"

namespace {

void load_scene(benchmark::State& state, si::BuildEntry entry) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            si::WorldOptions options;
            options.assets_dir = SI_ASSETS_DIR;
            si::World w(options);
            std::string error;
            std::vector<std::string> errors;
            auto file =
                w.scenes().load_build_list(&error) ? w.assets().resolve(entry.path, &error) : std::nullopt;
            if (!file) {
                state.SkipWithError(error.c_str());
                break;
            }
            state.ResumeTiming();
            bool loaded = w.scenes().load_file_now(*file, entry.index, &errors);
            if (loaded) w.step(1.0 / 60.0);
            state.PauseTiming();
            if (!loaded) {
                state.SkipWithError(errors.empty() ? "refused" : errors.front().c_str());
                break;
            }
        }  // the world goes away untimed
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    si::current_log().set_echo(false);
    game::register_game_types();
    std::vector<si::BuildEntry> scenes;
    {
        si::WorldOptions options;
        options.assets_dir = SI_ASSETS_DIR;
        si::World w(options);
        std::string error;
        if (!w.scenes().load_build_list(&error)) {
            std::fprintf(stderr, "level_load_bench: %s\n", error.c_str());
            return 1;
        }
        scenes = w.scenes().build_list();
    }
    for (const si::BuildEntry& e : scenes)
        benchmark::RegisterBenchmark(("load/" + std::to_string(e.index) + "/" + e.name).c_str(), load_scene,
                                     e)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
