// The helicopter demo played headless through the real binary: the vehicle waits on its pad,
// climbs, flies over the ridge and between the two towers into the cruise trigger, which switches
// its objects. Flown once with the keys and once with fingers on the two on-screen sticks.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "support/run_game.h"

namespace si {
namespace {

using nlohmann::json;

// Climb from 0.5 s to 4 s, forward from 2 s on.
const char* kKeys = R"([
  {"at": 0.5, "key": "Y", "down": true},
  {"at": 2.0, "key": "W", "down": true},
  {"at": 4.0, "key": "Y", "down": false}
])";

// The same with fingers: the left stick (bottom left) pushed up, then the right one (bottom
// right). Pixels from the bottom left of the 1280 x 720 headless screen.
const char* kTouches = R"([
  {"at": 0.5, "touch": {"index": 0, "phase": "began", "x": 153, "y": 153}},
  {"at": 0.55, "touch": {"index": 0, "phase": "moved", "x": 153, "y": 250}},
  {"at": 2.0, "touch": {"index": 1, "phase": "began", "x": 1126, "y": 153}},
  {"at": 2.05, "touch": {"index": 1, "phase": "moved", "x": 1126, "y": 250}},
  {"at": 4.0, "touch": {"index": 0, "phase": "ended", "x": 153, "y": 250}}
])";

struct Flight {
    int exit_code = -1;
    std::string err;
    std::vector<json> trace;
    std::string raw;
};

Flight fly(const test::TempFolder& tmp, const std::string& name, const char* input) {
    auto script = tmp.write(name + ".json", input);
    auto trace = tmp.path / (name + ".jsonl");
    auto r = test::run_game(
        {"--headless", "--scene", test::assets_dir() + "/scenes/heli_demo.json", "--seconds", "20", "--input",
         script.string(), "--trace", trace.string(), "--data-dir", (tmp.path / "data").string()},
        tmp.path);
    Flight f{r.exit_code, r.err, test::read_trace(trace), {}};
    std::ifstream in(trace);
    std::stringstream ss;
    ss << in.rdbuf();
    f.raw = ss.str();
    return f;
}

// The traced position nearest to a distance along the route (z).
json at_z(const std::vector<json>& route, double z) {
    json best;
    for (const json& e : route)
        if (best.is_null() || std::abs(e["z"].get<double>() - z) < std::abs(best["z"].get<double>() - z))
            best = e;
    return best;
}

TEST(HeliDemo, FliesFromThePadOverTheObstaclesIntoTheCruiseTriggerByKeysAndBySticks) {
    test::TempFolder tmp;
    std::string keys_trace;
    for (const auto& [name, input] : {std::pair{"keys", kKeys}, std::pair{"touches", kTouches}}) {
        SCOPED_TRACE(name);
        Flight f = fly(tmp, name, input);
        ASSERT_EQ(f.exit_code, 0) << f.err;
        for (const json& e : test::events(f.trace, "log"))
            EXPECT_EQ(e.value("level", ""), "info") << e.dump();

        const auto route = test::events(f.trace, "vehicle", {{"path", "Helicopter"}});
        ASSERT_GE(route.size(), 38u) << "a position every half second for 20 s";
        for (size_t i = 1; i < route.size(); ++i)
            EXPECT_NEAR(route[i]["t"].get<double>() - route[i - 1]["t"].get<double>(), 0.5, 1e-6);

        // On the pad until the first climb input.
        EXPECT_NEAR(route[0]["y"].get<double>(), 0.42, 1e-3);
        EXPECT_NEAR(route[0]["z"].get<double>(), 0, 1e-3);
        // Over the ridge (10 m high at z 28.5 to 31.5), skids and all.
        EXPECT_GT(at_z(route, 30)["y"].get<double>(), 14);
        // Between the towers (at x -7 and 7, 16 m high at z 50 to 54), with the rotor clear of both.
        EXPECT_LT(std::abs(at_z(route, 52)["x"].get<double>()), 2.5);

        // The cruise trigger (z 75 to 85) switches its objects once, Beacon on before Barrier off.
        const auto on = test::events(f.trace, "active", {{"path", "Beacon"}});
        const auto off = test::events(f.trace, "active", {{"path", "Barrier"}});
        ASSERT_EQ(on.size(), 1u);
        ASSERT_EQ(off.size(), 1u);
        EXPECT_EQ(on[0]["value"], true);
        EXPECT_EQ(off[0]["value"], false);
        EXPECT_EQ(on[0]["frame"], off[0]["frame"]);
        const double entered = on[0]["t"].get<double>();
        // The last traced position before the entry and the first after it.
        json before, after;
        for (const json& e : route) {
            if (e["t"].get<double>() <= entered)
                before = e;
            else if (after.is_null())
                after = e;
        }
        ASSERT_FALSE(before.is_null() || after.is_null());
        // The body's nose (2.6 m ahead of its origin) reaches the volume's near face at z 75.
        EXPECT_LT(before["z"].get<double>(), 75 - 2.6 + 0.1);
        EXPECT_GT(after["z"].get<double>(), 75 - 2.6 - 0.1);
        if (keys_trace.empty()) keys_trace = f.raw;
    }
    // The same flight gives the same trace, line for line.
    EXPECT_EQ(fly(tmp, "keys_again", kKeys).raw, keys_trace);
}

}  // namespace
}  // namespace si
