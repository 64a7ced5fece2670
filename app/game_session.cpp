/*
 * Sets up, feeds and ends one run of the game for the loop that steps it. Starting opens the trace
 * and the settings, builds a world that points at both, and loads the first scene; a bad trace
 * file, build list or scene is printed and yields no session. Each frame the loop asks for the
 * script events that are due, hands them back to be applied, and steps the world itself. A
 * scripted quit only raises a flag that the loop polls. Ending the run is a separate call, made
 * before the session is destroyed.
 */
#include "app/game_session.h"

#include <cstdio>
#include <variant>

#include "app/content_check.h"
#include "engine/app/application.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/script_actions.h"
#include "engine/scene/world.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/sqlite_settings.h"
#include "engine/ui/click.h"
#include "game/game_types.h"
#include "kits/analytics/analytics_logger.h"

namespace si::app {

bool load_input_script(const RunOptions& options, std::optional<InputScript>* script) {
    // True does not mean there is a script: without an input file the optional stays empty, and
    // the loops test it before asking for events.
    if (!options.input_file) return true;
    std::string error;
    *script = InputScript::load(*options.input_file, &error);
    if (!*script) std::fprintf(stderr, "silent-isle: %s\n", error.c_str());
    return script->has_value();
}

std::unique_ptr<GameSession> GameSession::start(const RunOptions& options) {
    game::register_game_types();
    // The constructor is private, so make_unique cannot reach it. Early returns below destroy a
    // half-built session, which is why the destructor must cope with a null world and a null
    // trace.
    std::unique_ptr<GameSession> s(new GameSession());
    if (options.trace_file) {
        std::string error;
        s->trace_ = Trace::open(*options.trace_file, &error);
        if (!s->trace_) {
            std::fprintf(stderr, "silent-isle: %s\n", error.c_str());
            return nullptr;
        }
    }
    auto data_dir = resolve_data_dir(options.data_dir);
    s->settings_ = SqliteSettings::open(data_dir);

    WorldOptions wo;
    // The world gets plain pointers; the session keeps ownership, so both must outlive the world.
    wo.settings = s->settings_.get();
    wo.trace = s->trace_.get();
    wo.assets_dir = options.assets_dir;
    wo.seed = options.seed;
    s->world_ = std::make_unique<World>(wo);
    World& w = *s->world_;
    w.system<AnalyticsLogger>().set_output(data_dir / "analytics.jsonl");
    if (options.headless) {
        // No browser in a headless run: the link is in the log and the trace.
        w.app().set_url_opener([](const std::string&) { return true; });
    }

    std::string error;
    if (options.build_file ? !w.scenes().replace_build_list(*options.build_file, &error)
                           : !w.scenes().load_build_list(&error)) {
        std::fprintf(stderr, "silent-isle: %s\n", error.c_str());
        return nullptr;
    }
    if (options.build_file) {
        // A scene of a replaced list that is loaded later must not fail mid-run: all are checked now.
        std::vector<std::string> faults;
        // Faults are gathered over the whole list, so one refused run reports them all.
        for (const BuildEntry& e : w.scenes().build_list())
            for (auto& f : content_faults(e.file, options.assets_dir)) faults.push_back(f);
        if (!faults.empty()) {
            for (auto& f : faults) std::fprintf(stderr, "silent-isle: %s\n", f.c_str());
            std::fprintf(stderr, "silent-isle: build list %s refused: %zu fault(s)\n",
                         options.build_file->c_str(), faults.size());
            return nullptr;
        }
    }
    std::vector<std::string> errors;
    bool loaded = false;
    if (options.scene_file) {
        // The file takes its place in the build list before it is loaded. Without an index the
        // load is given -1, outside the 0 to 9 that the command line accepts.
        if (options.as_index) w.scenes().place_scene(*options.as_index, *options.scene_file);
        loaded = w.scenes().load_file_now(*options.scene_file, options.as_index.value_or(-1), &errors);
    } else {
        int index = options.build_index.value_or(0);
        const BuildEntry* e = w.scenes().entry(index);
        if (!e) {
            std::fprintf(stderr, "silent-isle: no scene with build index %d in %s\n", index,
                         options.build_file ? options.build_file->c_str()
                                            : (options.assets_dir + "/build.json").c_str());
            return nullptr;
        }
        std::string path_error;
        std::optional<std::filesystem::path> file;
        // An entry that carries its own file is loaded from there; otherwise its path is looked up
        // among the assets. A failed lookup leaves loaded false and is printed with the load
        // errors below.
        if (!e->file.empty())
            file = e->file;
        else
            file = w.assets().resolve(e->path, &path_error);
        if (file)
            loaded = w.scenes().load_file_now(*file, e->index, &errors);
        else
            errors.push_back(path_error);
    }
    if (!loaded) {
        for (auto& e : errors) std::fprintf(stderr, "silent-isle: %s\n", e.c_str());
        return nullptr;
    }
    return s;
}

GameSession::~GameSession() {
    // The world goes first because it points at the trace and the settings. Resetting it here, not
    // leaving it to member destruction, lets the flush cover anything its teardown still traces.
    world_.reset();
    if (trace_) trace_->flush();
}

std::vector<InputScriptEvent> GameSession::take_due(InputScript& script) {
    const SceneManager& scenes = world_->scenes();
    const double now = world_->time().unscaled_time();
    // Two loads within one frame leave the script only the second: the first scene never ran.
    if (scenes.scenes_loaded() != scenes_loaded_seen_) {
        scenes_loaded_seen_ = scenes.scenes_loaded();
        // Must precede take_due: an event timed from this load can then be due in this very frame.
        script.scene_loaded(scenes.active_build_index(), now);
    }
    return script.take_due(now);
}

void GameSession::apply(const InputScriptEvent& event) {
    if (auto* click = std::get_if<ClickEv>(&event.what)) {
        std::string why;
        if (!click_object(*world_, click->path, &why))
            log_warning("click on \"{}\" ignored: {}", click->path, why);
        return;
    }
    if (auto* send = std::get_if<SendEv>(&event.what)) {
        std::string why;
        if (!send_by_name(*world_, send->path, send->message, send->arg ? &*send->arg : nullptr, &why))
            log_warning("send \"{}\" to \"{}\" ignored: {}", send->message, send->path, why);
        return;
    }
    if (auto* inspect = std::get_if<InspectEv>(&event.what)) {
        std::string why;
        if (!trace_inspection(*world_, inspect->path, &why))
            log_warning("inspect \"{}\" ignored: {}", inspect->path, why);
        return;
    }
    if (std::holds_alternative<QuitEv>(event.what)) {
        // Only a flag, so events of the same frame that follow the quit are still applied before
        // the loop looks at it.
        quit_ = true;
        return;
    }
    si::apply(event, world_->input());
}

bool GameSession::quit_requested() const {
    return quit_ || world_->app().quit_requested();
}

void GameSession::finish() {
    // The destructor flushes too but does not make the quit calls, so a loop has to come through
    // here before dropping the session.
    world_->quit();
    if (trace_) trace_->flush();
}

}  // namespace si::app
