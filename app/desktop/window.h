#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, resizable, high-DPI aware, vsync on
// unless asked otherwise, full screen (at the desktop's size) or windowed.

#include <SDL.h>

#include <string>

namespace si::desktop {

struct WindowOptions {
    bool fullscreen = false;
    bool vsync = true;
    int width = 1280;  // window points
    int height = 720;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL's video and opens the window. False with the reason when there is no display or
    // no OpenGL 3.3; nothing is left open then.
    [[nodiscard]] bool open(const WindowOptions& options, std::string* error);
    void close();

    SDL_Window* sdl() const { return window_; }
    SDL_GLContext context() const { return context_; }
    // The size GL draws at, in pixels, and the window's size in points.
    void drawable_size(int* width, int* height) const;
    void window_size(int* width, int* height) const;

    bool fullscreen() const;
    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!fullscreen()); }
    void swap();

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool video_started_ = false;
};

}  // namespace si::desktop
