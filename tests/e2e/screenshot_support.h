#pragma once
// Screenshots of the real game under Xvfb for the tests that look at pictures: run the binary with
// --screenshot, read the PNG back, and measure it.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/run_game.h"

namespace si::test {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    struct Px {
        int r, g, b;
        int luma() const { return (3 * r + 6 * g + b) / 10; }
    };
    Px at(int x, int y) const;  // y from the top, as the PNG stores it
};

// A rectangle in picture pixels, y from the top.
struct Box {
    int x0, y0, x1, y1;
};

std::optional<Image> load_png(const std::filesystem::path& file);
int distinct_colours(const Image& img);
double mean_luma(const Image& img, Box b);
inline float luminance(Image::Px p) {
    return 0.3f * float(p.r) + 0.59f * float(p.g) + 0.11f * float(p.b);
}
// Near white: captions, titles and button labels.
inline bool whitish(Image::Px p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}
template <typename Pred>
int count_in(const Image& img, Box b, Pred pred) {
    int n = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.width); ++x)
            if (pred(img.at(x, y))) ++n;
    return n;
}

// Where a UI object of a scene or template lands in a 1280 x 720 window, from the RectTransform
// anchors and offsets on its path and its canvas's reference resolution (transform scales are not
// followed). `root` is the scene's object list, or a template's object in a list of one.
Box ui_box(const nlohmann::json& root, const std::string& path);
nlohmann::json read_json(const std::filesystem::path& file);

// Why screenshots cannot be taken here (xvfb-run missing), or empty.
std::string why_no_screenshots();

// Software GL in an X window, no sound card. Leak checking stays with the unit tests: under Xvfb,
// SDL's D-Bus connection and the GL and X libraries it loads and unloads keep allocations to the
// end that are not the game's to free.
RunEnv desktop_env();
// The game in a 1280 x 720 X server of its own: xvfb-run, then SI_BINARY with `args`. Runs side
// by side each look for a free server number from their own start (`spread` moves the start).
std::vector<std::string> under_xvfb(const std::vector<std::string>& args, int spread = 1);

struct ShotOptions {
    std::set<std::string> unset;  // environment variables the run goes without
    std::string data = "data";    // the data folder, under the shot's folder
};

struct Shot {
    GameRun run;
    std::optional<Image> picture;
    bool no_desktop = false;  // the build has no window to take it from
};

// Runs the game under Xvfb with `args`, saving the frame at `at` seconds into folder/<name>.png.
Shot shoot(const std::vector<std::string>& args, double at, const std::filesystem::path& folder,
           const std::string& name, const ShotOptions& options = {});

// A test that takes screenshots in a folder of its own. Skipped without xvfb-run.
class ScreenshotTest : public ::testing::Test {
public:
    static constexpr int kWidth = 1280, kHeight = 720;

protected:
    void SetUp() override;
    // The game started with those arguments, at `at` seconds: the picture, or a failure (or
    // nothing and skipped_ when the build has no desktop front end).
    std::optional<Image> shoot_with(const std::vector<std::string>& args, double at, const std::string& name,
                                    const ShotOptions& options = {});

    TempFolder tmp_;
    GameRun last_;
    bool skipped_ = false;
};

#define SHOT_WITH_OR_SKIP(var, ...)                                      \
    auto var = shoot_with(__VA_ARGS__);                                  \
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end"; \
    ASSERT_TRUE(var)
// The same through the fixture's own shoot().
#define SHOOT_OR_SKIP(var, ...)                                          \
    auto var = shoot(__VA_ARGS__);                                       \
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end"; \
    ASSERT_TRUE(var)

}  // namespace si::test
