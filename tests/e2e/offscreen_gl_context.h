#pragma once
// A test fixture with an OpenGL context of a chosen profile and version, on SDL's offscreen driver
// (EGL on Mesa), in a hidden window: no display is needed. Where no such context can be made the
// test is skipped, not failed. Desktop build only (SDL, epoxy).

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace si::test {

#if defined(__SANITIZE_ADDRESS__)
// Mesa's EGL driver keeps a buffer that it never frees once SDL unloads it; that is not ours to
// report.
using DriverAllocations = __lsan::ScopedDisabler;
#else
struct DriverAllocations {};
#endif

struct GlContextWanted {
    SDL_GLprofile profile = SDL_GL_CONTEXT_PROFILE_CORE;
    int major = 3, minor = 3;
    int width = 16, height = 16;
    const char* label = "OpenGL 3.3";  // names the context in a skip message
};

class OffscreenGlContext : public ::testing::Test {
protected:
    // Call from SetUp, then return if IsSkipped(): a skip here only leaves this function.
    void open_context(const GlContextWanted& wanted) {
        [[maybe_unused]] DriverAllocations outside_our_code;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL video: " << SDL_GetError();
        sdl_started_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, wanted.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, wanted.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, wanted.minor);
        window_ = SDL_CreateWindow(wanted.label, 0, 0, wanted.width, wanted.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) GTEST_SKIP() << "no window: " << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) GTEST_SKIP() << "no " << wanted.label << " context: " << SDL_GetError();
    }
    void TearDown() override {
        [[maybe_unused]] DriverAllocations outside_our_code;
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdl_started_) SDL_Quit();
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;

private:
    bool sdl_started_ = false;
};

}  // namespace si::test
