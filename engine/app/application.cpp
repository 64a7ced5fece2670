#include "engine/app/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"

extern char** environ;

namespace si {

void Application::quit() {
    if (!quit_requested_) log_info("quit requested");
    quit_requested_ = true;
}

bool Application::is_openable_url(std::string_view url) {
    auto starts = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // no spaces or controls
    return true;
}

bool Application::open_url(std::string_view url) {
    std::string u(url);
    if (!is_openable_url(u)) {
        log_warning("link not opened: \"{}\" is not an http or https address", u);
        return false;
    }
    log_info("open link: {}", u);
    return opener_ ? opener_(u) : open_in_system_browser(u);
}

int Application::screen_width() const { return world_.input().screen_width(); }
int Application::screen_height() const { return world_.input().screen_height(); }

bool open_in_system_browser(const std::string& url) {
    pid_t pid = 0;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_warning("could not start the system browser for {}", url);
        return false;
    }
    // The browser outlives us; reap xdg-open itself without blocking the game for long.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

}  // namespace si
