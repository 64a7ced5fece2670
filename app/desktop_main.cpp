// The desktop game: a window, the GL renderer, the UI drawn with Dear ImGui, SDL input and sound.
// Without a display it says so in one line and runs headless.
//
// Keys of the front end itself (the game sees them too): F11 or Alt+Return toggles full screen,
// F3 the debug overlay.

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "app/desktop/debug_overlay.h"
#include "app/desktop/fonts.h"
#include "app/desktop/frame_time_log.h"
#include "app/desktop/gl_renderer.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/sdl_audio.h"
#include "app/desktop/sdl_input.h"
#include "app/desktop/ui_renderer.h"
#include "app/desktop/window.h"
#include "app/game_session.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace si::app {

namespace {

using namespace si::desktop;

constexpr double kMinFrameSeconds = 1.0 / 250;
// A screenshot run steps every frame but draws only the last few before its shot: the game does
// not depend on what is drawn, and on a software renderer drawing every frame of a walkthrough
// up to a shot a minute in would take minutes. The first drawn frame uploads what the scene
// draws with; the shot is taken from the one after it.
constexpr int kFramesDrawnBeforeShot = 2;

// Dear ImGui's context and its SDL and OpenGL back ends, for as long as the window lives.
class ImGuiLayer {
public:
    ImGuiLayer() {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // nothing of the overlay is worth a file in the working folder
        io.LogFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the game decides about the cursor
        ImGui::StyleColorsDark();
    }
    bool start(Window& window) {
        if (!ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.context())) return false;
        sdl_ = true;
        if (!ImGui_ImplOpenGL3_Init("#version 330 core")) return false;
        gl_ = true;
        // Makes the font atlas texture now: 3D text draws from it in the first frame already.
        ImGui_ImplOpenGL3_NewFrame();
        return true;
    }
    ~ImGuiLayer() {
        if (gl_) ImGui_ImplOpenGL3_Shutdown();
        if (sdl_) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }

private:
    bool sdl_ = false;
    bool gl_ = false;
};

bool is_fullscreen_toggle(const SDL_KeyboardEvent& k) {
    return k.keysym.scancode == SDL_SCANCODE_F11 ||
           (k.keysym.scancode == SDL_SCANCODE_RETURN && (k.keysym.mod & KMOD_ALT) != 0);
}

int run_window(const RunOptions& options, Window& window) {
    const bool screenshot = options.screenshot_file.has_value();

    std::optional<InputScript> script;
    if (!load_input_script(options, &script)) return 2;

    ImGuiLayer imgui;
    FontSet fonts(options.assets_dir);
    if (!imgui.start(window)) {
        std::fprintf(stderr,
                     "silent-isle: the UI layer (Dear ImGui) could not start on this OpenGL context\n");
        return 1;
    }
    GlRenderer renderer(options.assets_dir, &fonts);
    std::string error;
    if (!renderer.init(&error)) {
        std::fprintf(stderr, "silent-isle: the renderer could not start: %s\n", error.c_str());
        return 1;
    }
    UiRenderer ui(options.assets_dir, fonts, renderer);
    DebugOverlay overlay;

    auto session = GameSession::start(options);
    if (!session) return 1;
    World& world = session->world();
    world.system<RenderSystem>().set_backend(&renderer);
    if (auto audio = SdlAudioBackend::open(&error)) {
        if (audio->driver() == "dummy")
            log_info("sound: no sound device; the dummy driver plays silently");
        else
            log_info("sound: {} at {} Hz", audio->driver(), audio->sample_rate());
        world.system<AudioSystem>().set_backend(std::move(audio));
    } else {
        log_warning("no sound output ({}); the game plays silently", error);
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log_warning("game controllers are not available: {}", SDL_GetError());
    SdlInput input(world.input(), window.sdl());

    std::unique_ptr<FrameTimeLog> frame_times;
    if (options.frame_times_file) {
        frame_times = FrameTimeLog::open(*options.frame_times_file, &error);
        if (!frame_times) {
            std::fprintf(stderr, "silent-isle: --frame-times: %s\n", error.c_str());
            return 2;
        }
    }
    long frames_run = 0;
    long frames_drawn = 0;

    const Uint64 ticks_per_second = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    bool quit = false;
    int exit_code = 0;
    while (!quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                e.window.windowID == SDL_GetWindowID(window.sdl()))
                quit = true;
            // A screenshot run plays its input script and nothing else: the display's own events
            // (the pointer resting over the window as it opens, a focus change) arrive at a frame
            // that depends on how busy the machine is, and would change the picture.
            if (screenshot) continue;
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                if (is_fullscreen_toggle(e.key)) window.toggle_fullscreen();
                if (e.key.keysym.scancode == SDL_SCANCODE_F3) overlay.toggle();
            }
            input.handle(e);
        }
        if (quit) break;
        input.end_events();

        int width = 0, height = 0;
        window.drawable_size(&width, &height);
        world.input().set_screen_size(std::max(width, 1), std::max(height, 1));
        renderer.set_screen_size(width, height);

        if (script) {
            for (const InputScriptEvent& ev : session->take_due(*script)) {
                if (auto* k = std::get_if<KeyEv>(&ev.what); k && k->down) {
                    if (k->key == Key::F3) overlay.toggle();
                    if (k->key == Key::F11) window.toggle_fullscreen();
                }
                session->apply(ev);
            }
        }
        if (session->quit_requested()) break;

        const Uint64 now = SDL_GetPerformanceCounter();
        const double real_dt = double(now - last) / double(ticks_per_second);
        last = now;
        overlay.add_frame_time(real_dt);
        if (frame_times && frames_run > 0) frame_times->add(real_dt);
        // A screenshot run keeps the fixed frame time so the same command gives the same picture.
        const double dt = screenshot ? options.dt : std::clamp(real_dt, 1e-4, Time::kMaxFrameDelta);

        const bool draw = !screenshot || world.time().unscaled_time() + kFramesDrawnBeforeShot * dt + 1e-9 >=
                                             options.screenshot_at;
        if (!draw) {
            world.system<RenderSystem>().set_backend(nullptr);
            world.step(dt);
            world.system<RenderSystem>().set_backend(&renderer);
            if (session->quit_requested()) break;
            continue;
        }
        ++frames_drawn;
        renderer.clear_screen();
        world.step(dt);

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        ui.draw(world, *ImGui::GetBackgroundDrawList(), Vec2(float(width), float(height)),
                Vec2(scale.x > 0 ? scale.x : 1, scale.y > 0 ? scale.y : 1));
        DebugOverlay::Counts counts;
        counts.render = renderer.stats();
        counts.ui_items = ui.items_drawn();
        counts.gui_commands = ui.gui_commands_drawn();
        counts.screen_width = width;
        counts.screen_height = height;
        counts.game_dt = dt;
        overlay.draw(counts);
        ImGui::Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        if (screenshot && world.time().unscaled_time() + 1e-9 >= options.screenshot_at) {
            std::string why;
            if (save_screenshot(*options.screenshot_file, width, height, &why)) {
                log_info("screenshot {} ({}x{}) at {} s, {} frames drawn", *options.screenshot_file, width,
                         height, world.time().unscaled_time(), frames_drawn);
            } else {
                std::fprintf(stderr, "silent-isle: screenshot not saved: %s\n", why.c_str());
                exit_code = 1;
            }
            break;
        }
        window.swap();
        if (session->quit_requested()) break;
        ++frames_run;
        if (frame_times && options.frames && frames_run > *options.frames) break;
        // Where vsync does not hold the loop back (no support, or Xvfb), keep it from spinning.
        const double spent = double(SDL_GetPerformanceCounter() - now) / double(ticks_per_second);
        if (!screenshot && !frame_times && spent < kMinFrameSeconds)
            SDL_Delay(Uint32((kMinFrameSeconds - spent) * 1000.0));
    }
    session->finish();
    session.reset();  // the world lets go of the renderer and the sound device here
    return exit_code;
}

}  // namespace

int run_desktop(const RunOptions& options, bool fullscreen) {
    Window window;
    WindowOptions wo;
    wo.fullscreen = fullscreen;
    wo.vsync = !options.screenshot_file && !options.frame_times_file;
    std::string why;
    if (!window.open(wo, &why)) {
        SDL_Quit();
        if (options.screenshot_file) {
            std::fprintf(stderr, "silent-isle: no display: cannot take a screenshot (%s)\n", why.c_str());
            return 1;
        }
        std::fprintf(stderr, "silent-isle: no display: running headless (%s)\n", why.c_str());
        RunOptions headless = options;
        headless.headless = true;
        return run_headless(headless);
    }
    int rc = run_window(options, window);
    window.close();
    SDL_Quit();
    return rc;
}

}  // namespace si::app
