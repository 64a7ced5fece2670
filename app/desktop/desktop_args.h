#pragma once
// Desktop-only command-line options, taken off the command line before the main parser sees it
// (they need each other and the desktop build, which the main parser cannot say):
//
//   --screenshot FILE   save the frame at --at as a PNG and end the run
//   --at SECONDS        when (unscaled game seconds from the start, default 0: the first frame)
//   --frame-times FILE  write each frame's wall-clock time in milliseconds, one a line (the
//                       frame-time benchmark reads it; with --frames N the run ends after N frames)
//
// A screenshot run steps the game with the fixed frame time (--dt) and no vsync, so the same
// command gives the same picture.

#include <optional>
#include <string>

namespace si::app {

struct DesktopArgs {
    std::optional<std::string> screenshot_file;
    double screenshot_at = 0;
    std::optional<std::string> frame_times_file;
};

// Removes the desktop options from argv (argc shrinks) into *out. False, with a message naming
// the option in *error, for a missing or bad value or an option that needs another.
bool take_desktop_args(int& argc, char** argv, DesktopArgs* out, std::string* error);

}  // namespace si::app
