#pragma once
// What the `silent-isle` command was asked to do.

#include <optional>
#include <string>

namespace si::app {

struct RunOptions {
    bool headless = false;
    std::optional<int> build_index;
    std::optional<std::string> scene_file;
    std::optional<int> as_index;            // the build index scene_file stands at for the run
    std::optional<std::string> build_file;  // a build list that replaces assets/build.json
    double dt = 1.0 / 60.0;
    std::optional<double> seconds;
    std::optional<long> frames;
    std::optional<std::string> input_file;
    std::optional<std::string> trace_file;
    std::optional<std::string> data_dir;
    std::string assets_dir;
    unsigned seed = 1;
    // --autoplay N: level N from its start panel with its winning walkthrough as the input; a
    // headless run tells its texts as they show and ends at the outcome panel.
    std::optional<int> autoplay;
    // Desktop only: save the frame at screenshot_at (unscaled seconds) as a PNG and end the run.
    std::optional<std::string> screenshot_file;
    double screenshot_at = 0;
    // Desktop only: each frame's wall-clock milliseconds, one a line; a run with `frames` ends then.
    std::optional<std::string> frame_times_file;
};

// Runs the game with no window. Returns the process exit code.
int run_headless(const RunOptions& options);

}  // namespace si::app
