/*
 * Takes the desktop options out of argv in place, moving the remaining arguments down to close the
 * gaps. Each option is checked as it is read, but the rules between options wait until the whole
 * line has been seen, so their order does not matter. The result reaches *out only when every
 * check has passed.
 */
#include "app/desktop/desktop_args.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace si::app {

bool take_desktop_args(int& argc, char** argv, DesktopArgs* out, std::string* error) {
    DesktopArgs args;
    bool at_given = false, headless = false;
    // Slot 0, the program name, stays put. kept never runs ahead of i, so moving an argument down
    // cannot overwrite one not yet read.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--") {
            // Everything after belongs to the main parser as it stands.
            while (i < argc) argv[kept++] = argv[i++];
            break;
        }
        // Only noted for the checks at the end; the argument itself is kept for the main parser.
        if (a == "--headless") headless = true;
        std::string_view name = a, value;
        bool inline_value = false;
        // The first equals sign splits, so --screenshot=a=b.png names the file a=b.png. An empty
        // value after it still counts as given and does not draw in the next argument.
        if (auto eq = a.find('='); eq != std::string_view::npos && a.starts_with("--")) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inline_value = true;
        }
        if (name != "--screenshot" && name != "--at" && name != "--frame-times") {
            argv[kept++] = argv[i];
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                *error = std::string(name) + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (name == "--frame-times") {
            if (value.empty()) {
                *error = "--frame-times needs a file name";
                return false;
            }
            args.frame_times_file = std::string(value);
        } else if (name == "--screenshot") {
            if (value.empty()) {
                *error = "--screenshot needs a file name";
                return false;
            }
            args.screenshot_file = std::string(value);
        } else {
            std::string text(value);
            char* end = nullptr;
            double s = std::strtod(text.c_str(), &end);
            // strtod stops at the first character it cannot use, so "5s" fails on *end. It also
            // accepts "nan", which would pass both range comparisons, hence isfinite.
            if (text.empty() || *end != '\0' || !std::isfinite(s) || s < 0 || s > 3600) {
                *error = "--at: expected seconds from 0 to 3600, got \"" + text + "\"";
                return false;
            }
            args.screenshot_at = s;
            at_given = true;
        }
    }
    // Keeps the convention that argv[argc] is null for the shortened list.
    argv[kept] = nullptr;
    argc = kept;
    // at_given is needed because screenshot_at is 0 by default, which looks the same as an
    // explicit --at 0.
    if (at_given && !args.screenshot_file) {
        *error = "--at needs --screenshot FILE";
        return false;
    }
    if (args.frame_times_file && headless) {
        *error = "--frame-times needs the desktop window; it cannot be used with --headless";
        return false;
    }
    if (args.screenshot_file && headless) {
        *error = "--screenshot needs the desktop window; it cannot be used with --headless";
        return false;
    }
    *out = args;
    return true;
}

}  // namespace si::app
