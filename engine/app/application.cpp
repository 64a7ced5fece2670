#include "engine/app/application.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"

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

int Application::screen_width() const {
    return world_.input().screen_width();
}
int Application::screen_height() const {
    return world_.input().screen_height();
}

bool open_in_system_browser(const std::string& url) {
    // Started through a short-lived middle process that is waited for at once: the browser then
    // belongs to init, which reaps it, and no exited opener is left behind as a zombie of the game.
    // A pipe closed by a successful exec tells whether the opener could be started at all.
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        log_warning("could not start the system browser for {}", url);
        return false;
    }
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::execvp(argv[0], argv);
            int error = errno;
            [[maybe_unused]] ssize_t n = ::write(pipe_fds[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    bool started = middle > 0;
    if (started) {
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    int exec_error = 0;
    ssize_t n;
    while ((n = ::read(pipe_fds[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    ::close(pipe_fds[0]);
    if (!started || n > 0) {
        log_warning("could not start the system browser for {}", url);
        return false;
    }
    return true;
}

}  // namespace si
