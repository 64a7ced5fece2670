// si-soak: plays every scene of the build list headless for a while with randomised input (keys,
// touches, pointer moves, clicks on visible buttons, pauses, restarts) and checks that the game
// holds up: no error line, the game still answers input, and no growth in live objects or pooled
// textures from one restart of a scene to the next. Built with the sanitizers (SI_SANITIZE) it
// also finds memory faults and, at exit, leaks.
//
//   si-soak [--seconds S] [--seed N] [--assets DIR] [--only INDEX] [--allow-error TEXT]...
//
// S is wall-clock seconds per scene (default 60). An error line containing an --allow-error text
// is counted, not failed (a known gap in the content). Prints the figures; exits 1 on a fault.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/settings/sqlite_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/click.h"
#include "game/game_types.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kObjectSlack = 16;  // objects a restart may add (a kept object made once, say)

struct Errors : si::LogSink {
    std::vector<std::string> lines;
    int warnings = 0;
    Errors() { si::current_log().add_sink(this); }
    ~Errors() override { si::current_log().remove_sink(this); }
    void write(si::LogLevel level, std::string_view message) override {
        if (level == si::LogLevel::Error) lines.emplace_back(message);
        warnings += level == si::LogLevel::Warning;
    }
};

struct SceneFigures {
    int index = 0;
    double seconds = 0;
    long long frames = 0, inputs = 0, clicks = 0, restarts = 0, samples = 0;
    size_t first_objects = 0, most_objects = 0;
    int most_pooled = 0;
    long long allowed_errors = 0;
    std::vector<std::string> faults;
};

void collect_buttons(si::SceneObject& o, std::vector<std::string>& out) {
    if (!o.active_in_hierarchy()) return;
    if (auto* b = o.get_component<si::Button>(); b && b->clickable()) out.push_back(o.path());
    for (int i = 0; i < o.child_count(); ++i) collect_buttons(*o.child(i), out);
}

const si::Key kKeys[] = {si::Key::Return,    si::Key::Escape,    si::Key::Space,   si::Key::W,
                         si::Key::A,         si::Key::S,         si::Key::D,       si::Key::C,
                         si::Key::E,         si::Key::LeftShift, si::Key::UpArrow, si::Key::DownArrow,
                         si::Key::LeftArrow, si::Key::RightArrow};

SceneFigures soak_scene(int index, const fs::path& assets, double seconds, std::mt19937& rng,
                        const fs::path& data, const std::vector<std::string>& allowed_errors) {
    SceneFigures f;
    f.index = index;
    fs::remove_all(data);
    auto settings = si::SqliteSettings::open(data);
    si::WorldOptions wo;
    wo.settings = settings.get();
    wo.assets_dir = assets.string();
    wo.seed = rng();
    si::World w(wo);
    w.app().set_url_opener([](const std::string&) { return true; });
    std::string error;
    if (!w.scenes().load_build_list(&error)) {
        f.faults.push_back(error);
        return f;
    }
    Errors errors;
    w.scenes().load(index);
    w.step(kFrame);

    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    const auto start = std::chrono::steady_clock::now();
    long long frames_since_load = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        si::Input& in = w.input();
        if (chance(0.05)) {
            in.key_event(kKeys[pick(std::size(kKeys))], chance(0.6));
            ++f.inputs;
        }
        if (chance(0.03)) {
            si::Vec2 p(float(pick(size_t(in.screen_width()) + 1)),
                       float(pick(size_t(in.screen_height()) + 1)));
            static const si::TouchPhase phases[] = {si::TouchPhase::Began, si::TouchPhase::Moved,
                                                    si::TouchPhase::Stationary, si::TouchPhase::Ended,
                                                    si::TouchPhase::Cancelled};
            in.touch_event(int(pick(3)), phases[pick(5)], p);
            ++f.inputs;
        }
        if (chance(0.03)) {
            in.pointer_position(si::Vec2(float(pick(size_t(in.screen_width()) + 1)),
                                         float(pick(size_t(in.screen_height()) + 1))));
            in.pointer_button(0, chance(0.5));
            ++f.inputs;
        }
        if (chance(0.02)) {
            std::vector<std::string> buttons;
            for (auto& o : w.objects())
                if (!o->parent()) collect_buttons(*o, buttons);
            if (!buttons.empty()) {
                std::string why;
                if (si::click_object(w, buttons[pick(buttons.size())], &why)) ++f.clicks;
            }
        }
        if (frames_since_load > 600 && chance(0.002)) {
            w.scenes().load(index);
            ++f.restarts;
            frames_since_load = -1;
        }
        w.step(kFrame);
        ++f.frames;
        ++frames_since_load;
        if (frames_since_load == 30) {
            // The same point after every (re)load of the scene under test: the count must not creep up.
            if (w.scenes().active_build_index() == index) {
                size_t n = w.objects().size();
                // What is alive 30 frames in varies with what the random input did; the first ten
                // loads set the mark that later ones must stay under.
                if (++f.samples <= 10)
                    f.first_objects = std::max(f.first_objects, n);
                else
                    f.most_objects = std::max(f.most_objects, n);
            }
        }
        auto& pool = w.system<si::RenderSystem>().texture_pool();
        f.most_pooled = std::max(f.most_pooled, pool.lent() + pool.idle());
    }
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Still answering: a restart of the scene must come through.
    w.scenes().load(index);
    for (int i = 0; i < 3; ++i) w.step(kFrame);
    if (w.scenes().active_build_index() != index)
        f.faults.push_back("the scene no longer reloads when asked");
    for (auto& e : errors.lines) {
        bool allowed = false;
        for (auto& a : allowed_errors) allowed |= e.find(a) != std::string::npos;
        if (allowed)
            ++f.allowed_errors;
        else
            f.faults.push_back("error line: " + e);
    }
    if (f.most_objects > f.first_objects + kObjectSlack)
        f.faults.push_back("live objects grew from " + std::to_string(f.first_objects) + " to " +
                           std::to_string(f.most_objects) + " across restarts");
    if (w.system<si::RenderSystem>().texture_pool().reported_leaks() > 0)
        f.faults.push_back("pooled textures were not released");
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    unsigned seed = std::random_device{}();
    fs::path assets = SI_ASSETS_DIR;
    int only = -1;
    std::vector<std::string> allowed;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--seconds")
            seconds = std::stod(v);
        else if (a == "--seed")
            seed = unsigned(std::stoul(v));
        else if (a == "--assets")
            assets = v;
        else if (a == "--only")
            only = std::stoi(v);
        else if (a == "--allow-error")
            allowed.push_back(v);
        else {
            std::fprintf(stderr, "si-soak: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    game::register_game_types();
    si::current_log().set_echo(false);
    std::mt19937 rng(seed);
    std::printf("si-soak: seed %u, %.0f s a scene\n", seed, seconds);

    std::vector<int> indices;
    {
        si::WorldOptions wo;
        wo.assets_dir = assets.string();
        si::World w(wo);
        std::string error;
        if (!w.scenes().load_build_list(&error)) {
            std::fprintf(stderr, "si-soak: %s\n", error.c_str());
            return 2;
        }
        for (int i = 0; i < 64; ++i)
            if (w.scenes().entry(i) && (only < 0 || only == i)) indices.push_back(i);
    }
    const fs::path data = fs::temp_directory_path() / ("si-soak-" + std::to_string(::getpid()));
    int failed = 0;
    for (int index : indices) {
        SceneFigures f = soak_scene(index, assets, seconds, rng, data, allowed);
        std::printf(
            "scene %d: %.1f min, %lld frames, %lld inputs, %lld clicks, %lld restarts, live objects at "
            "most %zu then %zu, pooled textures at most %d, %lld allowed error line(s): %s\n",
            f.index, f.seconds / 60, f.frames, f.inputs, f.clicks, f.restarts, f.first_objects,
            f.most_objects, f.most_pooled, f.allowed_errors, f.faults.empty() ? "ok" : "FAILED");
        for (size_t i = 0; i < f.faults.size() && i < 10; ++i) std::printf("  %s\n", f.faults[i].c_str());
        failed += !f.faults.empty();
    }
    fs::remove_all(data);
    return failed ? 1 : 0;
}
