/*
 * Opens an SDL window with an OpenGL 3.3 core context and takes it down again. open goes through
 * the display check, the video subsystem, the GL attributes, the window, the context and the
 * version check; once SDL has been called, a failing step reports SDL's error and undoes the
 * earlier ones through close. The remaining methods hand the window straight to SDL, so they need
 * a successful open first.
 */
#include "app/desktop/window.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace si::desktop {

Window::~Window() {
    close();
}

namespace {

// A variable set to an empty string counts as not set.
bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL falls back to a driver that opens no visible window ("offscreen", "dummy") without an
// error when there is no display; only a driver asked for by name may be one of those.
bool invisible_driver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                    std::strcmp(name, "evdev") == 0);
}

}  // namespace

bool Window::open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) {
        // The error text is read before close, whose own SDL calls could replace it.
        if (error) *error = what + ": " + SDL_GetError();
        close();
        return false;
    };
    const bool driver_asked = env_set("SDL_VIDEODRIVER");
    // Returns without fail because nothing has been started and SDL has no error to add. A driver
    // asked for by name skips this check.
    if (!driver_asked && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) {
        if (error) *error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video");
    video_started_ = true;
    if (!driver_asked && invisible_driver(SDL_GetCurrentVideoDriver())) {
        // Puts the reason where fail looks for it, in SDL's own error text.
        SDL_SetError("SDL chose its \"%s\" video driver, which shows no window", SDL_GetCurrentVideoDriver());
        return fail("no visible display");
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Silent Isle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) return fail("no window");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail("no OpenGL 3.3 core context");
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy gives the version as ten times the major plus the minor, so 3.3 is 33. It asks the
    // current context, hence the call to SDL_GL_MakeCurrent first.
    if (epoxy_gl_version() < 33) {
        SDL_SetError("the driver gives OpenGL %d.%d", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return fail("no OpenGL 3.3");
    }
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (options.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    return true;
}

// Goes in reverse order of creation: context, window, subsystem. Each is tested and then reset, so
// it works after a half-finished open, and the destructor can call it again without releasing
// anything twice.
void Window::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
}

void Window::drawable_size(int* width, int* height) const {
    SDL_GL_GetDrawableSize(window_, width, height);
}

void Window::window_size(int* width, int* height) const {
    SDL_GetWindowSize(window_, width, height);
}

bool Window::fullscreen() const {
    // Either kind of full screen counts, though this class only ever asks for the desktop kind.
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::set_fullscreen(bool on) {
    // A failed switch is only logged; fullscreen() tells which mode the window is really in.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log_warning("could not switch {} full screen: {}", on ? "to" : "out of", SDL_GetError());
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace si::desktop
