#pragma once
// Screenshots of scenes a test writes itself: the game's shaders, templates and sounds copied into
// a content folder of the test's own, the test's scene as the only entry of its build list, and
// the picture taken under Xvfb (e2e/screenshot_support.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/screenshot_support.h"

namespace si::desktop_shot {

namespace fs = std::filesystem;
using test::Box;
using test::count_in;
using test::distinct_colours;
using test::Image;
using test::luminance;

class Shot : public test::ScreenshotTest {
protected:
    void SetUp() override {
        test::ScreenshotTest::SetUp();
        if (IsSkipped()) return;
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
    // The game started with those arguments, at `at` seconds; the run logs no error.
    std::optional<Image> shoot_with(const std::vector<std::string>& args, double at,
                                    const std::string& name) {
        auto img = test::ScreenshotTest::shoot_with(args, at, name);
        if (!skipped_) {
            EXPECT_EQ(last_.err.find("[error]"), std::string::npos) << last_.err;
        }
        return img;
    }
};

#define SHOT_OR_SKIP(var, ...)                                           \
    auto var = shoot(__VA_ARGS__);                                       \
    if (skipped_) GTEST_SKIP() << "this build has no desktop front end"; \
    ASSERT_TRUE(var)

}  // namespace si::desktop_shot
