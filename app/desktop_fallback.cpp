// The desktop front end is not part of this build yet: the game runs headless and says so.

#include <cstdio>

#include "app/commands.h"

namespace si::app {

int run_desktop(const RunOptions& options, bool) {
    std::fprintf(stderr, "silent-isle: this build has no desktop window yet; running headless instead\n");
    RunOptions headless = options;
    headless.headless = true;
    return run_headless(headless);
}

}  // namespace si::app
