#pragma once
// Taking screenshots of the desktop game under Xvfb for a test, and reading them: the game runs
// as its own process with --screenshot, the PNG is loaded and its pixels counted in boxes.
// Include in one test file only (it carries the PNG reader's implementation).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "support/run_game.h"

extern char** environ;

namespace si::desktop_shot {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// Runs args[0] (searched on PATH) with extra environment, waiting for it to end.
inline test::GameRun spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env_set,
                           const fs::path& work_dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        if (!env_set.count(kv.substr(0, kv.find('=')))) env.push_back(kv);
    }
    for (auto& [k, v] : env_set) env.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = args;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = work_dir / "stdout.txt", err = work_dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    test::GameRun r;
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

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    struct Px {
        int r, g, b;
    };
    Px at(int x, int y) const {  // y from the top, as the PNG stores it
        const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
};

inline std::optional<Image> load_png(const fs::path& file) {
    Image img;
    int channels = 0;
    unsigned char* px = stbi_load(file.c_str(), &img.width, &img.height, &channels, 3);
    if (!px) return std::nullopt;
    img.rgb.assign(px, px + size_t(img.width) * size_t(img.height) * 3);
    stbi_image_free(px);
    return img;
}

inline int distinct_colours(const Image& img) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
        seen.insert(uint32_t(img.rgb[i]) << 16 | uint32_t(img.rgb[i + 1]) << 8 | img.rgb[i + 2]);
    return int(seen.size());
}

// A rectangle in screenshot pixels, y from the top.
struct Box {
    int x0, y0, x1, y1;
};

template <typename Pred>
int count_in(const Image& img, Box b, Pred pred) {
    int n = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.width); ++x)
            if (pred(img.at(x, y))) ++n;
    return n;
}

inline float luminance(Image::Px p) {
    return 0.3f * float(p.r) + 0.59f * float(p.g) + 0.11f * float(p.b);
}

// A test with its own content folder (the game's shaders and templates, and the scenes it writes)
// and the game under Xvfb. Skipped without xvfb-run or a desktop front end.
class Shot : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280, kHeight = 720;

    void SetUp() override {
        if (!on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb)";
        if (!on_path("timeout")) GTEST_SKIP() << "timeout (coreutils) is not installed";
        const fs::path real = test::assets_dir();
        fs::create_directories(assets() / "scenes");
        for (const char* dir : {"shaders", "templates", "sounds"})
            if (fs::exists(real / dir)) fs::copy(real / dir, assets() / dir, fs::copy_options::recursive);
    }
    fs::path assets() const { return tmp_.path / "assets"; }
    // Writes the scene as the only entry of the build list.
    void scene(const std::string& json) {
        tmp_.write("assets/build.json", R"({"scenes": ["scenes/shot.json"]})");
        tmp_.write("assets/scenes/shot.json", json);
    }
    fs::path input(const std::string& name, const std::string& json) { return tmp_.write(name, json); }

    // The written scene's picture at `at` seconds (with an input script if given), or a failure.
    std::optional<Image> shoot(double at, const std::string& name, const std::string& input_file = "") {
        std::vector<std::string> args{"--assets", assets().string(), "--build-index", "0"};
        if (!input_file.empty()) args.insert(args.end(), {"--input", input_file});
        return shoot_with(args, at, name);
    }
    // The game started with those arguments, at `at` seconds.
    std::optional<Image> shoot_with(const std::vector<std::string>& args, double at, const std::string& name) {
        const fs::path png = tmp_.path / (name + ".png");
        const std::string server = std::to_string(100 + ::getpid() % 800);
        std::vector<std::string> all{"timeout", "-k", "5",    "300", "xvfb-run",
                                     "-a",      "-n", server, "-s",  "-screen 0 1280x720x24",
                                     SI_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"--screenshot", png.string(), "--at", std::to_string(at), "--data-dir",
                               (tmp_.path / "data").string()});
        const std::map<std::string, std::string> env{{"SDL_VIDEODRIVER", "x11"},
                                                     {"SDL_AUDIODRIVER", "dummy"},
                                                     {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                                     {"ASAN_OPTIONS", "detect_leaks=0"}};
        for (int attempt = 0; attempt < 3; ++attempt) {
            last_ = spawn(all, env, tmp_.path);
            if (last_.err.find("Xvfb failed to start") == std::string::npos) break;
        }
        if (last_.err.find("this build has no desktop window") != std::string::npos) {
            skipped_ = true;
            return std::nullopt;
        }
        EXPECT_EQ(last_.exit_code, 0) << last_.err;
        EXPECT_EQ(last_.err.find("[error]"), std::string::npos) << last_.err;
        auto img = load_png(png);
        EXPECT_TRUE(img) << png << " was not written; the game said:\n" << last_.err;
        return img;
    }

    test::TempFolder tmp_;
    test::GameRun last_;
    bool skipped_ = false;
};

#define SHOT_OR_SKIP(var, ...)                                           \
    auto var = shoot(__VA_ARGS__);                                       \
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end"; \
    ASSERT_TRUE(var)

#define SHOT_WITH_OR_SKIP(var, ...)                                      \
    auto var = shoot_with(__VA_ARGS__);                                  \
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end"; \
    ASSERT_TRUE(var)

}  // namespace si::desktop_shot
