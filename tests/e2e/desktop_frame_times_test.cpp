// --frame-times: the desktop run writes each frame's wall-clock milliseconds, and with --frames N
// it ends after N frames (the frame-time benchmark's way of running the game). Bad uses are
// refused with one clear line.

#include <fstream>

#include "e2e/screenshot_support.h"

namespace si {
namespace {

namespace fs = std::filesystem;

TEST(DesktopFrameTimes, ARunOfNFramesWritesNFrameTimesAndEnds) {
    if (auto why = test::why_no_screenshots(); !why.empty()) GTEST_SKIP() << why;
    test::TempFolder tmp;
    const fs::path times = tmp.path / "frames.txt";
    // The frame times are the machine's own: the renderer is left to choose.
    test::RunEnv env = test::desktop_env();
    env.set.erase("LIBGL_ALWAYS_SOFTWARE");
    auto r = test::run_process(test::under_xvfb({"--build-index", "0", "--frames", "20", "--frame-times",
                                                 times.string(), "--data-dir", (tmp.path / "data").string()},
                                                3),
                               tmp.path, env);
    if (r.err.find("this build has no desktop window") != std::string::npos)
        GTEST_SKIP() << "no desktop front end";
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::ifstream in(times);
    std::vector<double> ms;
    for (double v; in >> v;) ms.push_back(v);
    ASSERT_EQ(ms.size(), 20u);
    for (double v : ms) {
        EXPECT_GT(v, 0.0);
        EXPECT_LT(v, 60000.0);
    }
}

TEST(DesktopFrameTimes, BadUsesAreRefusedWithAClearLine) {
    test::TempFolder tmp;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--frame-times"}, "--frame-times: 1 required FILE missing"},
        {{"--frame-times="}, "--frame-times: 1 required FILE missing"},
        {{"--headless", "--frame-times", "t.txt"}, "--headless excludes --frame-times"},
    };
    for (const Case& c : cases) {
        auto r = test::run_game(c.args, tmp.path);
        EXPECT_EQ(r.exit_code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(tmp.path / "t.txt"));
}

}  // namespace
}  // namespace si
