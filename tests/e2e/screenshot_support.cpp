#include "e2e/screenshot_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

extern char** environ;

namespace si::test {

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// Software GL in an X window, no sound card, no leak report of the X and GL libraries' own.
GameRun spawn_with_env(std::vector<std::string> args, const fs::path& work_dir) {
    const std::map<std::string, std::string> set{{"SDL_VIDEODRIVER", "x11"},
                                                 {"SDL_AUDIODRIVER", "dummy"},
                                                 {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                                 {"ASAN_OPTIONS", "detect_leaks=0"}};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        if (!set.count(kv.substr(0, kv.find('=')))) env.push_back(kv);
    }
    for (auto& [k, v] : set) env.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const fs::path out = work_dir / "stdout.txt", err = work_dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    GameRun r;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

}  // namespace

Picture::Px Picture::at(int x, int y) const {
    const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
}

std::string why_no_screenshots() {
    if (!on_path("xvfb-run")) return "xvfb-run is not installed (apt-get install xvfb)";
    if (!on_path("timeout")) return "timeout (coreutils) is not installed";
    return {};
}

Shot shoot(const std::vector<std::string>& args, double at, const fs::path& folder, const std::string& name) {
    const fs::path png = folder / (name + ".png");
    // Runs go side by side: each looks for a free X server number from its own start, and starts
    // again if another took it meanwhile. A hung run is ended.
    const std::string server = std::to_string(100 + ::getpid() % 800);
    std::vector<std::string> all{"timeout", "-k", "5", "150", "xvfb-run", "-a", "-n", server,
                                 "-s", "-screen 0 1280x720x24", SI_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--screenshot", png.string(), "--at", std::to_string(at), "--data-dir",
                           (folder / "data").string()});
    Shot shot;
    for (int attempt = 0; attempt < 3; ++attempt) {
        shot.run = spawn_with_env(all, folder);
        if (shot.run.err.find("Xvfb failed to start") == std::string::npos) break;
    }
    if (shot.run.err.find("this build has no desktop window") != std::string::npos) {
        shot.no_desktop = true;
        return shot;
    }
    Picture pic;
    int channels = 0;
    if (unsigned char* px = stbi_load(png.c_str(), &pic.width, &pic.height, &channels, 3)) {
        pic.rgb.assign(px, px + size_t(pic.width) * size_t(pic.height) * 3);
        stbi_image_free(px);
        shot.picture = std::move(pic);
    }
    return shot;
}

nlohmann::json read_json(const fs::path& file) {
    return nlohmann::json::parse(slurp(file));
}

Box ui_box(const nlohmann::json& root, const std::string& path) {
    constexpr float kW = 1280, kH = 720;
    auto child = [](const nlohmann::json& list, const std::string& name) -> const nlohmann::json* {
        for (const auto& o : list)
            if (o.value("name", "") == name) return &o;
        return nullptr;
    };
    // Pointers into the document itself: value() would hand back copies.
    auto component = [](const nlohmann::json& o, const std::string& type) -> const nlohmann::json* {
        if (!o.contains("components")) return nullptr;
        for (const auto& c : o["components"])
            if (c.value("type", "") == type) return &c;
        return nullptr;
    };
    std::vector<std::string> names;
    std::stringstream ss(path);
    for (std::string n; std::getline(ss, n, '/');) names.push_back(n);
    const nlohmann::json* o = child(root, names.at(0));
    float scale = 1, lo_x = 0, lo_y = 0, hi_x = kW, hi_y = kH;  // bottom-left origin
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) o = o && o->contains("children") ? child((*o)["children"], names[i]) : nullptr;
        if (!o) throw std::runtime_error("no object " + path);
        if (const nlohmann::json* canvas = component(*o, "Canvas")) {
            auto ref = canvas->value("reference_resolution", std::vector<float>{1920, 1080});
            float match = canvas->value("match", 0.5f);
            scale = std::exp2((1 - match) * std::log2(kW / ref[0]) + match * std::log2(kH / ref[1]));
            continue;
        }
        const nlohmann::json* rt = component(*o, "RectTransform");
        if (!rt) continue;
        auto amin = rt->value("anchor_min", std::vector<float>{0, 0});
        auto amax = rt->value("anchor_max", std::vector<float>{1, 1});
        auto omin = rt->value("offset_min", std::vector<float>{0, 0});
        auto omax = rt->value("offset_max", std::vector<float>{0, 0});
        const float w = hi_x - lo_x, h = hi_y - lo_y;
        const float nlx = lo_x + amin[0] * w + omin[0] * scale, nly = lo_y + amin[1] * h + omin[1] * scale;
        const float nhx = lo_x + amax[0] * w + omax[0] * scale, nhy = lo_y + amax[1] * h + omax[1] * scale;
        lo_x = nlx, lo_y = nly, hi_x = nhx, hi_y = nhy;
    }
    return {int(std::lround(lo_x)), int(std::lround(kH - hi_y)), int(std::lround(hi_x)), int(std::lround(kH - lo_y))};
}

int distinct_colours(const Picture& p) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        seen.insert(uint32_t(p.rgb[i]) << 16 | uint32_t(p.rgb[i + 1]) << 8 | p.rgb[i + 2]);
    return int(seen.size());
}

int count_in(const Picture& p, Box b, const std::function<bool(Picture::Px)>& pred) {
    int n = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, p.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, p.width); ++x)
            if (pred(p.at(x, y))) ++n;
    return n;
}

double mean_luma(const Picture& p, Box b) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, p.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, p.width); ++x, ++n) sum += p.at(x, y).luma();
    return n ? sum / n : 0;
}

}  // namespace si::test
