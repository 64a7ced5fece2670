#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "app/game_session.h"
#include "app/run_options.h"
#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/scene/world.h"

namespace si::app {

int run_headless(const RunOptions& options) {
    std::optional<InputScript> script;
    if (!load_input_script(options, &script)) return 2;
    auto session = GameSession::start(options);
    if (!session) return 1;
    World& world = session->world();

    // Without a length the run ends when the game quits, or after a minute.
    const bool bounded = options.seconds || options.frames;
    const double max_seconds = options.seconds ? *options.seconds : 60.0;
    if (!bounded) log_info("headless run without --seconds or --frames: it ends after {} s or on quit", max_seconds);
    long frame = 0;
    while (true) {
        if (options.frames && frame >= *options.frames) break;
        if (!options.frames && world.time().unscaled_time() + 1e-9 >= max_seconds) break;
        if (script) {
            for (const InputScriptEvent& e : script->take_due(world.time().unscaled_time())) session->apply(e);
        }
        if (session->quit_requested()) break;
        world.step(options.dt);
        ++frame;
        if (session->quit_requested()) break;
    }
    session->finish();
    return 0;
}

}  // namespace si::app
