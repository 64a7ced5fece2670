/*
 * Runs the game in a virtual X server, has it save a screenshot, and measures the picture. The
 * path starts at shoot, which builds the arguments and environment, runs the game under xvfb-run
 * and decodes the PNG; ScreenshotTest::shoot_with adds the test's expectations and keeps the last
 * run for messages. Separately, ui_box works out from a scene's JSON where an element should be
 * drawn. Its boxes use the picture's pixels with the origin at the top left, so they can go
 * straight to mean_luma.
 */
#include "e2e/screenshot_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace si::test {

namespace fs = std::filesystem;

namespace {

// An unset PATH is read as an empty list, and empty entries are passed over, so the answer is then
// false.
bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

Image::Px Image::at(int x, int y) const {
    // Rows are stored top first with three bytes to a pixel: in a picture 1280 wide, (2, 1) starts
    // at byte (1280 + 2) * 3 = 3846. Nothing is checked here, so the caller must stay inside the
    // picture.
    const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
}

std::optional<Image> load_png(const fs::path& file) {
    Image img;
    int channels = 0;
    // The final 3 makes stb convert to RGB whatever the file holds, which the size computed below
    // relies on; channels only receives the file's own count.
    unsigned char* px = stbi_load(file.c_str(), &img.width, &img.height, &channels, 3);
    if (!px) return std::nullopt;
    img.rgb.assign(px, px + size_t(img.width) * size_t(img.height) * 3);
    stbi_image_free(px);
    return img;
}

std::string why_no_screenshots() {
    if (!on_path("xvfb-run")) return "xvfb-run is not installed (apt-get install xvfb)";
    return {};
}

// Software rendering and the dummy audio driver let the game run on a machine with no GPU or sound
// card.
RunEnv desktop_env() {
    return {{{"SDL_VIDEODRIVER", "x11"},
             {"SDL_AUDIODRIVER", "dummy"},
             {"LIBGL_ALWAYS_SOFTWARE", "1"},
             {"ASAN_OPTIONS", "detect_leaks=0"}},
            {}};
}

std::vector<std::string> under_xvfb(const std::vector<std::string>& args, int spread) {
    // Gives a number from 100 to 899 where xvfb-run starts to look for a free server. Neighbouring
    // process ids start `spread` apart, so parallel tests seldom collide: with a spread of 4,
    // process 1000 gets 103 and 1001 gets 107.
    const std::string server = std::to_string(100 + (::getpid() * spread + spread - 1) % 800);
    // The screen size has to agree with kW and kH in ui_box, or the computed boxes would miss the
    // elements.
    std::vector<std::string> all{"xvfb-run", "-a", "-n", server, "-s", "-screen 0 1280x720x24", SI_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

Shot shoot(const std::vector<std::string>& args, double at, const fs::path& folder, const std::string& name,
           const ShotOptions& options) {
    const fs::path png = folder / (name + ".png");
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--screenshot", png.string(), "--at", std::to_string(at), "--data-dir",
                           (folder / options.data).string()});
    RunEnv env = desktop_env();
    // A variable to be unset is also taken out of the defaults, so the environment never asks for
    // both.
    for (const std::string& key : options.unset) env.set.erase(key);
    env.unset = options.unset;
    Shot shot;
    // Another run may take the server number between the look and the start: start again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        shot.run = run_process(under_xvfb(all), folder, env);
        if (shot.run.err.find("Xvfb failed to start") == std::string::npos) break;
    }
    // Such a build can draw no picture, so this is flagged apart from a failed shot and the PNG is
    // not looked for.
    if (shot.run.err.find("this build has no desktop window") != std::string::npos) {
        shot.no_desktop = true;
        return shot;
    }
    shot.picture = load_png(png);
    return shot;
}

void ScreenshotTest::SetUp() {
    if (auto why = why_no_screenshots(); !why.empty()) GTEST_SKIP() << why;
}

std::optional<Image> ScreenshotTest::shoot_with(const std::vector<std::string>& args, double at,
                                                const std::string& name, const ShotOptions& options) {
    Shot shot = test::shoot(args, at, tmp_.path, name, options);
    last_ = shot.run;
    // GTEST_SKIP cannot be used in a function that returns a value. The flag lets the caller tell
    // this case from a missing picture.
    if (shot.no_desktop) {
        skipped_ = true;
        return std::nullopt;
    }
    EXPECT_EQ(last_.exit_code, 0) << last_.err;
    EXPECT_TRUE(shot.picture) << (tmp_.path / (name + ".png")) << " was not written; the game said:\n"
                              << last_.err;
    return shot.picture;
}

nlohmann::json read_json(const fs::path& file) {
    return nlohmann::json::parse(read_file(file));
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
    // Of several siblings with the same name, the first is taken. An empty path throws at at(0).
    const nlohmann::json* o = child(root, names.at(0));
    float scale = 1, lo_x = 0, lo_y = 0, hi_x = kW, hi_y = kH;  // bottom-left origin
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) o = o && o->contains("children") ? child((*o)["children"], names[i]) : nullptr;
        if (!o) throw std::runtime_error("no object " + path);
        if (const nlohmann::json* canvas = component(*o, "Canvas")) {
            auto ref = canvas->value("reference_resolution", std::vector<float>{1920, 1080});
            float match = canvas->value("match", 0.5f);
            // Blends the width and height ratios on a log scale. A 1920 x 1080 reference gives 2/3
            // for any match; 640 x 720 with a match of 0.5 gives 2^0.5, about 1.41. The canvas
            // itself keeps the whole screen as its box.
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
        // Anchors are fractions of the parent's box and offsets are in reference units. Across the
        // full screen at scale 2/3, an anchor of 0.5 with an offset of -150 gives 640 - 100 = 540.
        // All four edges are worked out before any is stored, since the upper ones still need the
        // parent's lower corner.
        const float nlx = lo_x + amin[0] * w + omin[0] * scale, nly = lo_y + amin[1] * h + omin[1] * scale;
        const float nhx = lo_x + amax[0] * w + omax[0] * scale, nhy = lo_y + amax[1] * h + omax[1] * scale;
        lo_x = nlx, lo_y = nly, hi_x = nhx, hi_y = nhy;
    }
    // Flips y to count from the top, so the upper edge comes from hi_y: a box from 620 to 700
    // becomes 20 to 100.
    return {int(std::lround(lo_x)), int(std::lround(kH - hi_y)), int(std::lround(hi_x)),
            int(std::lround(kH - lo_y))};
}

int distinct_colours(const Image& img) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
        seen.insert(uint32_t(img.rgb[i]) << 16 | uint32_t(img.rgb[i + 1]) << 8 | img.rgb[i + 2]);
    return int(seen.size());
}

double mean_luma(const Image& img, Box b) {
    double sum = 0;
    int n = 0;
    // The box is cut to the picture, and its right and bottom edges are left out. If nothing
    // remains the result is 0, the same as for black.
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.width); ++x, ++n) sum += img.at(x, y).luma();
    return n ? sum / n : 0;
}

}  // namespace si::test
