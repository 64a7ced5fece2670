#pragma once
// Application services: quitting, opening a link in the system browser, the screen size.

#include <functional>
#include <string>
#include <string_view>

namespace si {

class World;

class Application {
public:
    explicit Application(World& world) : world_(world) {}

    // Asks the front end to end the run after this frame; application-quit calls run then.
    void quit();
    bool quit_requested() const { return quit_requested_; }

    // Opens an http or https address in the system browser. Anything else is refused with a log
    // line. The address is passed to the opener as one argument, never through a shell.
    bool open_url(std::string_view url);
    // Replaces the system-browser opener (headless runs and tests record instead).
    void set_url_opener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }
    static bool is_openable_url(std::string_view url);

    int screen_width() const;
    int screen_height() const;

private:
    World& world_;
    bool quit_requested_ = false;
    std::function<bool(const std::string&)> opener_;
};

// Starts `xdg-open URL` as a child process with no shell in between.
bool open_in_system_browser(const std::string& url);

}  // namespace si
