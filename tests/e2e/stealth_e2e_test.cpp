// The stealth demo scene played headless through the real binary: the player creeps up to the
// guard, hides in the hut within the guard's reach (and is not struck), comes out behind him,
// crouches under the watchtower and is caught when he stands up there. The trace's "stealth"
// events tell the story in order.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_game.h"

namespace si {
namespace {

using test::events;

TEST(StealthDemoScene, TheTraceShowsTheHidingTheEscapeAndTheCatchInOrder) {
    test::TempFolder tmp;
    const auto trace_file = tmp.path / "t.jsonl";
    const auto input = std::filesystem::path(SI_TESTS_DIR) / "e2e" / "data" / "stealth_demo_input.json";
    auto r = test::run_game({"--headless", "--scene", test::assets_dir() + "/scenes/stealth_demo.json",
                             "--seconds", "7", "--input", input.string(), "--trace", trace_file.string(),
                             "--data-dir", (tmp.path / "data").string()},
                            tmp.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto trace = test::read_trace(trace_file);
    ASSERT_EQ(events(trace, "scene", {{"op", "loaded"}, {"name", "StealthDemo"}}).size(), 1u);

    const auto stealth = events(trace, "stealth");
    ASSERT_EQ(stealth.size(), 3u);
    struct Step {
        const char* what;
        bool value;
        double at;
    };
    const Step steps[] = {{"hidden", true, 2.0}, {"hidden", false, 4.0}, {"caught", true, 6.0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stealth[i]["what"], steps[i].what) << i;
        EXPECT_EQ(stealth[i]["value"], steps[i].value) << i;
        EXPECT_NEAR(stealth[i]["t"].get<double>(), steps[i].at, 0.05) << i;
    }
    // Caught: the HUD goes and the caught sequence shows, in the same frame.
    const auto shown = events(trace, "active", {{"path", "Canvas/EnemyCaught"}, {"value", true}});
    const auto hud = events(trace, "active", {{"path", "Canvas/In_Game"}, {"value", false}});
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(hud.size(), 1u);
    EXPECT_EQ(shown[0]["frame"], stealth[2]["frame"]);
    EXPECT_EQ(hud[0]["frame"], stealth[2]["frame"]);
    // Hidden within the guard's reach, and out behind his back, the player is never struck.
    for (const auto& e : events(trace, "log"))
        EXPECT_EQ(e["msg"].get<std::string>().find("takes"), std::string::npos) << e.dump();
    for (const auto& e : events(trace, "log", {{"level", "error"}})) ADD_FAILURE() << e.dump();
}

}  // namespace
}  // namespace si
