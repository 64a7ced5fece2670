#pragma once
// The debug overlay (F3): frame time and rate, and what the frame drew.

#include <array>

#include "app/desktop/gl_renderer.h"

namespace si::desktop {

class DebugOverlay {
public:
    bool visible() const { return visible_; }
    void toggle() { visible_ = !visible_; }
    void set_visible(bool v) { visible_ = v; }

    // The real time the last frame took, in seconds.
    void add_frame_time(double seconds);
    double average_frame_time() const;

    struct Counts {
        RenderStats render;
        int ui_items = 0;
        int gui_commands = 0;
        int screen_width = 0;
        int screen_height = 0;
        double game_dt = 0;
    };
    // Inside an ImGui frame.
    void draw(const Counts& counts) const;

private:
    bool visible_ = false;
    std::array<double, 60> times_{};
    int count_ = 0;
    int next_ = 0;
};

}  // namespace si::desktop
