// A build without the desktop front end (SI_BUILD_DESKTOP=OFF): the game runs headless and says so.

#include <cstdio>

#include "app/commands.h"

namespace si::app {

int run_desktop(const RunOptions& options, bool) {
    if (options.screenshot_file) {
        std::fprintf(stderr, "silent-isle: this build has no desktop window: cannot take a screenshot\n");
        return 1;
    }
    std::fprintf(stderr, "silent-isle: this build has no desktop window: running headless\n");
    RunOptions headless = options;
    headless.headless = true;
    return run_headless(headless);
}

}  // namespace si::app
