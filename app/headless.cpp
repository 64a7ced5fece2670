#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "app/game_session.h"
#include "app/narrator.h"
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
    // An autoplay plays a level of a few minutes: it has longer than a minute to reach its outcome.
    const double max_seconds = options.seconds ? *options.seconds : options.autoplay ? 600.0 : 60.0;
    std::optional<Narrator> narrator;
    if (options.autoplay) narrator.emplace();
    double outcome_at = -1;
    if (!bounded)
        log_info("headless run without --seconds or --frames: it ends after {} s or on quit", max_seconds);
    long frame = 0;
    while (true) {
        if (options.frames && frame >= *options.frames) break;
        if (!options.frames && world.time().unscaled_time() + 1e-9 >= max_seconds) break;
        if (script) {
            for (const InputScriptEvent& e : session->take_due(*script)) session->apply(e);
        }
        if (session->quit_requested()) break;
        world.step(options.dt);
        ++frame;
        if (session->quit_requested()) break;
        if (narrator) {
            narrator->observe(world);
            const double now = world.time().unscaled_time();
            if (!narrator->outcome().empty() && outcome_at < 0) outcome_at = now;
            // A moment more, so the panel's texts are told too.
            if (outcome_at >= 0 && now - outcome_at >= 0.5) break;
        }
    }
    session->finish();
    return 0;
}

}  // namespace si::app
