// silent-isle: the game, its headless runner, and the developer commands.
//
//   silent-isle [--windowed | --fullscreen] [--screenshot FILE --at S]   the desktop game (headless without a
//   display) silent-isle --headless [--build-index N | --scene FILE [--as-index N]] [--build FILE] [--dt S]
//               [--seconds S | --frames N]
//               [--input FILE] [--trace FILE] [--data-dir DIR] [--seed N]
//   silent-isle --autoplay N [--headless]                                level N played by its winning
//   walkthrough silent-isle validate [FILE...] silent-isle types [--json] silent-isle bake-navmesh
//   silent-isle settings list | get KEY | set KEY VALUE [--data-dir DIR]

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/commands.h"
#include "app/run_options.h"
#include "app/types_command.h"

#ifndef SI_ASSETS_DIR
// Used when the build defines no folder. Being relative, it is looked up from the working
// directory.
#define SI_ASSETS_DIR "assets"
#endif
#ifndef SI_WALKTHROUGHS_DIR
#define SI_WALKTHROUGHS_DIR "tests/walkthroughs"
#endif

namespace {

// One message for every bad time, a word or a number out of range alike.
const CLI::Validator screenshot_seconds(
    [](std::string& value) {
        // strtod stops at the first character it cannot use, so "12s" leaves end at the "s" and is
        // refused. An empty value leaves end at the terminator, as a full match does, and needs
        // its own test. "nan" and "inf" do parse, hence isfinite.
        char* end = nullptr;
        const double s = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !std::isfinite(s) || s < 0 || s > 3600)
            return "expected seconds from 0 to 3600, got \"" + value + "\"";
        // To CLI11 an empty string means the value is accepted; other text is the error message.
        return std::string();
    },
    "");

}  // namespace

// Parses the command line into one RunOptions, then hands over to one command or run, whose result
// becomes the exit code. Faults in the command line itself give 2.
int main(int argc, char** argv) {
    using namespace si::app;
    CLI::App cli{"Silent Isle: a first-person stealth story game"};
    cli.set_help_all_flag("--help-all");
    RunOptions run;
    run.assets_dir = SI_ASSETS_DIR;
    // The environment replaces the built-in folder, and --assets replaces both, because parsing
    // writes to the same field later.
    if (const char* a = std::getenv("SILENT_ISLE_ASSETS")) run.assets_dir = a;

    std::string data_dir_opt;
    auto* assets = cli.add_option("--assets", run.assets_dir, "Content folder (scenes, templates)");
    assets->check(CLI::ExistingDirectory);
    auto* headless = cli.add_flag("--headless", run.headless, "Run with no window, with a fixed frame time");
    // Stays unset unless given, and the session then starts index 0.
    auto* bi = cli.add_option("--build-index", run.build_index, "Scene to start, by build index (0 to 9)");
    bi->check(CLI::Range(0, 9));
    auto* sf = cli.add_option("--scene", run.scene_file, "Scene file to start instead of a build index");
    sf->check(CLI::ExistingFile);
    // Exclusion works in both directions in CLI11, so declaring it on one of the two options is
    // enough.
    bi->excludes(sf);
    auto* as =
        cli.add_option("--as-index", run.as_index, "Run the --scene file as if it stood at this build index");
    as->check(CLI::Range(0, 9));
    // The index is read only where a scene file is loaded; alone it would have no effect.
    as->needs(sf);
    cli.add_option("--build", run.build_file,
                   "Build list (JSON) to use instead of the content folder's build.json")
        ->check(CLI::ExistingFile);
    // Zero is out of range because game time would stand still and a run limited by seconds would
    // not reach its end. The desktop loop uses this value only for screenshots.
    cli.add_option("--dt", run.dt, "Frame time in seconds for headless runs")->check(CLI::Range(1e-4, 1.0));
    auto* secs = cli.add_option("--seconds", run.seconds, "How long a headless run lasts (unscaled seconds)");
    secs->check(CLI::NonNegativeNumber);
    auto* frames = cli.add_option("--frames", run.frames, "How many frames a headless run lasts");
    frames->check(CLI::NonNegativeNumber);
    // The headless loop ignores the seconds once a frame count is set, so giving both is refused.
    // Zero is valid for either and ends the run before its first step.
    secs->excludes(frames);
    cli.add_option("--input", run.input_file, "Timed input events (JSON)")->check(CLI::ExistingFile);
    cli.add_option("--trace", run.trace_file, "Write the run's trace (JSON Lines) here");
    cli.add_option("--data-dir", run.data_dir, "Folder of stored settings and analytics");
    cli.add_option("--seed", run.seed, "Seed of the game's random numbers");
    auto* autoplay =
        cli.add_option("--autoplay", run.autoplay, "Play level N's winning walkthrough from its start panel");
    autoplay->check(CLI::Range(1, 8));
    // Autoplay sets the build index itself further down, and a scene file would win over that
    // index when the session starts.
    autoplay->excludes(bi)->excludes(sf);
    bool fullscreen = false, windowed = false;
    auto* full = cli.add_flag("--fullscreen", fullscreen, "Desktop: start in full screen");
    auto* window = cli.add_flag("--windowed", windowed, "Desktop: start in a window");
    full->excludes(window);
    // A screenshot run steps the game with the fixed frame time (--dt) and no vsync, so the same
    // command gives the same picture.
    auto* shot = cli.add_option("--screenshot", run.screenshot_file,
                                "Desktop: save the frame at --at as a PNG and end the run");
    // The headless loop draws nothing, so there would be no frame to save.
    shot->type_name("FILE")->excludes(headless);
    cli.add_option("--at", run.screenshot_at,
                   "Desktop: when to take the screenshot (unscaled seconds from the start, 0 to 3600)")
        ->check(screenshot_seconds)
        ->type_name("SECONDS")
        ->needs(shot);
    // The desktop loop records nothing on its first pass, which has no frame before it to measure.
    // With --frames 3 it therefore makes four passes and records three times.
    cli.add_option("--frame-times", run.frame_times_file,
                   "Desktop: write each frame's milliseconds, one a line (with --frames N: N frames, then "
                   "the run ends)")
        ->type_name("FILE")
        ->excludes(headless);

    std::vector<std::string> validate_files;
    auto* validate =
        cli.add_subcommand("validate", "Check scenes and templates (all of the content folder by default)");
    validate->add_option("files", validate_files, "Scene or template files");

    auto* bake_navmesh = cli.add_subcommand(
        "bake-navmesh", "Bake the nav mesh of every scene of the build list and write it beside the scene");

    bool types_json = false;
    auto* types = cli.add_subcommand(
        "types", "Every component type: fields (type, default, description), operations, routines");
    types->add_flag("--json", types_json, "As JSON");

    std::string key;
    int value = 0;
    std::optional<std::string> settings_data_dir;
    auto* settings = cli.add_subcommand("settings", "Read and write stored settings");
    settings->require_subcommand(1);
    auto* s_list = settings->add_subcommand("list", "Every stored key and value");
    auto* s_get = settings->add_subcommand("get", "One stored value");
    s_get->add_option("key", key)->required();
    auto* s_set = settings->add_subcommand("set", "Store a value");
    s_set->add_option("key", key)->required();
    s_set->add_option("value", value)->required();
    // The folder may follow either "settings" or the command after it; all of these options write
    // to the same variable.
    for (auto* sub : {s_list, s_get, s_set})
        sub->add_option("--data-dir", settings_data_dir, "Folder of stored settings");
    settings->add_option("--data-dir", settings_data_dir, "Folder of stored settings");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // One clear line and a non-zero exit.
        std::fprintf(stderr, "silent-isle: %s (see --help)\n", e.what());
        return 2;
    }

    if (*validate) return run_validate(run.assets_dir, validate_files);
    if (*types) return run_types(types_json);
    if (*bake_navmesh) return run_bake_navmesh(run.assets_dir);
    if (*settings) {
        // The folder given after "settings" wins over one given before it: "--data-dir A settings
        // list --data-dir B" lists B.
        auto dir = settings_data_dir ? settings_data_dir : run.data_dir;
        if (*s_list) return run_settings_list(dir);
        if (*s_get) return run_settings_get(dir, key);
        // Only "set" is left here, since require_subcommand(1) refuses a call that names none of
        // the three.
        return run_settings_set(dir, key, value);
    }
    // Autoplay is turned into ordinary options: level 3 becomes build index 3 with level3_win.json
    // as its input file. The option itself stays set, because the headless loop reads it to turn
    // on the narrator and to allow 600 seconds instead of 60.
    if (run.autoplay) {
        const std::string file =
            std::string(SI_WALKTHROUGHS_DIR) + "/level" + std::to_string(*run.autoplay) + "_win.json";
        // This path never passes through the parser's ExistingFile check, so it is tested here.
        if (!std::filesystem::is_regular_file(file)) {
            std::fprintf(stderr, "silent-isle: --autoplay %d: level %d has no winning walkthrough (%s)\n",
                         *run.autoplay, *run.autoplay, file.c_str());
            return 2;
        }
        // Checked before the assignment below, which would silently replace the player's own file.
        if (run.input_file) {
            std::fprintf(stderr, "silent-isle: --autoplay plays its own input; leave out --input\n");
            return 2;
        }
        run.build_index = *run.autoplay;
        run.input_file = file;
        // The walkthroughs are timed at this frame step.
        if (run.headless) run.dt = 0.05;
    }
    if (run.headless) return run_headless(run);
    // With neither flag the game opens in a window, the same as with --windowed.
    return run_desktop(run, fullscreen && !windowed);
}
