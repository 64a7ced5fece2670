// --frame-times: the desktop run writes each frame's wall-clock milliseconds, and with --frames N
// it ends after N frames (the frame-time benchmark's way of running the game). Bad uses are
// refused with one clear line.

#include <fstream>

#include "e2e/desktop_shot.h"

namespace si {
namespace {

namespace fs = std::filesystem;

TEST(DesktopFrameTimes, ARunOfNFramesWritesNFrameTimesAndEnds) {
    if (!desktop_shot::on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    test::TempFolder tmp;
    const fs::path times = tmp.path / "frames.txt";
    const std::string server = std::to_string(100 + (::getpid() * 3 + 11) % 800);
    auto r = desktop_shot::spawn({"timeout", "-k", "5", "300", "xvfb-run", "-a", "-n", server, "-s",
                                  "-screen 0 1280x720x24", SI_BINARY, "--build-index", "0", "--frames", "20",
                                  "--frame-times", times.string(), "--data-dir", (tmp.path / "data").string()},
                                 {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                                 tmp.path);
    if (r.err.find("this build has no desktop window") != std::string::npos) GTEST_SKIP() << "no desktop front end";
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
