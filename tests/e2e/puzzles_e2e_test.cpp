// The three lock puzzles played headless through the real binary, each won and lost with scripted
// input: the lock pick behind a door the lock trigger fades into, the plug panel a tap on the door
// opens, and the bomb a trigger switches on. Outcomes show in the trace as `puzzle` events, the
// door's messages, and the level's outcome panels where the puzzle reports to the level state.

#include <gtest/gtest.h>

#include <set>

#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "support/run_game.h"

namespace si {
namespace {

using nlohmann::json;

// One parsed trace with two lookups over it. Both match at any time in the run, so a true has()
// says that an event happened, not when or in what order.
struct PuzzleRun {
    std::vector<json> trace;
    bool has(const std::string& ev, const json& having) const {
        return !test::events(trace, ev, having).empty();
    }
    // Gives -1 when nothing matches, which is below any time in a run. The tests assert that the
    // time is above zero, or later, before they subtract it from another one.
    double first_t(const std::string& ev, const json& having) const {
        auto e = test::events(trace, ev, having);
        return e.empty() ? -1 : e.front()["t"].get<double>();
    }
};

// The name picks the input file, the trace and the data folder, so runs in one TempFolder need
// different names to stay apart. The fixed default seed is what lets a first run learn a layout
// that a second run then plays against. The exit code is checked with EXPECT because an ASSERT
// cannot be used in a function that returns a value.
PuzzleRun play(const test::TempFolder& tmp, const std::string& scene, const std::string& name,
               const std::string& input, double seconds, int seed = 3) {
    auto in = tmp.write(name + ".json", input);
    auto trace = tmp.path / (name + ".jsonl");
    auto r = test::run_game(
        {"--headless", "--scene", test::assets_dir() + "/scenes/" + scene + ".json", "--seconds",
         std::to_string(seconds), "--input", in.string(), "--trace", trace.string(), "--data-dir",
         (tmp.path / name).string(), "--seed", std::to_string(seed)},
        tmp.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return {test::read_trace(trace)};
}

// Where a world point lands on the 1280 x 720 screen, seen by a camera at `position` turned by
// `euler` with a vertical view of `fov` degrees.
Vec2 screen_point(Vec3 position, Vec3 euler, float fov, Vec3 point) {
    // A throw-away world holds just this camera, so the projection is the engine's own and a
    // scripted touch lands where the game would draw the point. The depth in p.z is dropped.
    World w;
    SceneObject& o = w.create_object("Eye");
    o.transform().set_position(position);
    o.transform().set_euler_angles_world(euler);
    auto& cam = o.add_component<Camera>();
    cam.field_of_view = fov;
    Vec3 p = cam.world_to_screen_point(point);
    return {p.x, p.y};
}

// Yields one bare event object. The callers join events with commas and add the outer brackets
// themselves.
std::string touch(double at, Vec2 p, const char* phase) {
    return json({{"at", at}, {"touch", {{"index", 0}, {"phase", phase}, {"x", p.x}, {"y", p.y}}}}).dump();
}
std::string tap(double at, Vec2 p) {
    return touch(at, p, "began") + ", " + touch(at + 0.05, p, "ended");
}
// Also a bare event, which opens the input list of each run here. Later events are timed to come
// after this click at 0.5 s.
const char* kStart = R"({"at": 0.5, "click": "Canvas/Level_Start/Btn_Start"})";

// --- The lock pick -----------------------------------------------------------------------------

TEST(PuzzlesE2E, TheLockPickOpensAtTheSweetSpotAndCompletesTheLevel) {
    test::TempFolder tmp;
    // A first look finds where this seed put the sweet spot; the same seed puts it there again.
    PuzzleRun look = play(tmp, "puzzle_lockpick", "look", std::string("[") + kStart + "]", 4);
    auto started = test::events(look.trace, "puzzle", {{"event", "started"}, {"path", "LockPick(Clone)"}});
    ASSERT_EQ(started.size(), 1u);
    const double spot = started[0]["sweetspot"];
    EXPECT_GE(test::events(look.trace, "active", {{"path", "Canvas/Btn_Pause"}, {"value", false}}).size(), 1u)
        << "the lock trigger switched its list while the screen was black";

    // Maps an angle of -90 to 90 linearly onto the screen's width: a spot of 0 gives 640, 45 gives
    // 960 and -90 gives 0.
    const double x = 640 + spot / 90 * 640;
    // The pointer is set half a second before the touch begins, so the pick is already in place
    // when the cylinder starts to turn. The touch has no "ended" event and so is held until the
    // run is over.
    const std::string input = std::string("[") + kStart + R"(, {"at": 3.5, "pointer": [)" +
                              std::to_string(x) + R"(, 500]}, )" + touch(4.0, {640, 100}, "began") + "]";
    PuzzleRun win = play(tmp, "puzzle_lockpick", "win", input, 10);
    // The pointer position came from the first run, so this one must have drawn the same spot for
    // the rest of the test to mean anything.
    EXPECT_EQ(test::events(win.trace, "puzzle", {{"event", "started"}})[0]["sweetspot"], spot);
    const double opened = win.first_t("puzzle", {{"event", "opened"}, {"path", "LockPick(Clone)"}});
    // The touch begins at 4.0, so the lock has to turn for about a second before it opens. A
    // missing event gives -1 and stops here as well.
    ASSERT_GT(opened, 4.9);
    EXPECT_LT(opened, 5.3);
    EXPECT_TRUE(win.has("puzzle", {{"event", "message"}, {"path", "Door"}, {"op", "AnimateContainer"}}));
    EXPECT_TRUE(win.has(
        "text", {{"path", "LockPick(Clone)/LockCanvas/Txt_PinLeft"}, {"value", "Bobbypins Left: 3"}}));
    EXPECT_TRUE(win.has("active", {{"path", "Canvas/Level_Complete"}, {"value", true}}));
    EXPECT_FALSE(win.has("puzzle", {{"event", "pick broken"}}));
    EXPECT_TRUE(win.has("sound", {{"path", "LockPick(Clone)"}, {"clip", "lock_click"}}))
        << "the pins click while the cylinder turns";
}

TEST(PuzzlesE2E, BreakingEveryPickFailsTheLockAndTheLevel) {
    test::TempFolder tmp;
    PuzzleRun look = play(tmp, "puzzle_lockpick", "look", std::string("[") + kStart + "]", 4);
    const double spot = test::events(look.trace, "puzzle", {{"event", "started"}})[0]["sweetspot"];
    // A spot of 30 sends the pointer to 0, the far left. A spot of -30, or of exactly 0, sends it
    // to 1280.
    const double x = spot > 0 ? 0 : 1280;  // as far from the sweet spot as the pick goes
    std::string input =
        std::string("[") + kStart + R"(, {"at": 3.5, "pointer": [)" + std::to_string(x) + ", 500]}";
    // Three holds of 3 s, from 4 to 7, 8 to 11 and 12 to 15, with a second's release between them.
    // Each hold is meant to break one pick, and the 20 s run leaves time for the failure to play
    // out.
    for (double at : {4.0, 8.0, 12.0})
        input += ", " + touch(at, {640, 100}, "began") + ", " + touch(at + 3, {640, 100}, "ended");
    PuzzleRun lose = play(tmp, "puzzle_lockpick", "lose", input + "]", 20);
    auto broken = test::events(lose.trace, "puzzle", {{"event", "pick broken"}});
    ASSERT_EQ(broken.size(), 3u);
    EXPECT_TRUE(lose.has("puzzle", {{"event", "failed"}, {"path", "LockPick(Clone)"}}));
    EXPECT_TRUE(lose.has("puzzle", {{"event", "fail message"}, {"path", "Door"}, {"op", "Play"}}));
    EXPECT_TRUE(lose.has(
        "text", {{"path", "LockPick(Clone)/LockCanvas/Txt_PinLeft"}, {"value", "Bobbypins Left: 1"}}));
    EXPECT_TRUE(lose.has("active", {{"path", "Canvas/Level_Fail"}, {"value", true}}));
    EXPECT_FALSE(lose.has("puzzle", {{"event", "opened"}}));
}

// --- The plug panel ----------------------------------------------------------------------------

// The panel's camera: 2.3 m in front of the board at the puzzle stage, looking back at it.
Vec2 slot(int i) {
    // The slots are 0.4 m apart. From 2.3 m away with a 45 degree view, neighbours land about 151
    // pixels apart: 0.4 / 2.3 / tan(22.5) * 360. The index must be 0 to 4.
    const float xs[] = {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f};
    return screen_point({0, 99.95f, 2.3f}, {0, 180, 0}, 45, {xs[i], 100.35f, 0});
}

// The tap at 1.5 s in the middle of the screen opens the panel. The slot taps follow from 3.0 s,
// 0.9 s apart, and work in pairs: the slot to take a plug from, then the slot to put it in. Six
// taps end at about 7.5 s and twelve at about 12.9 s, so a run's length must leave room after
// that.
std::string panel_input(const std::vector<int>& taps) {
    std::string input = std::string("[") + kStart + ", " + tap(1.5, {640, 360});
    double at = 3.0;
    for (int s : taps) {
        input += ", " + tap(at, slot(s));
        at += 0.9;
    }
    return input + "]";
}

TEST(PuzzlesE2E, ThePlugPanelIsSolvedInThreeMovesAndCompletesTheLevel) {
    test::TempFolder tmp;
    // Three pairs: 2 to 3, 0 to 2, then 4 to 1. The second move needs the slot that the first one
    // emptied, so the order matters.
    PuzzleRun win = play(tmp, "puzzle_panel", "win", panel_input({2, 3, 0, 2, 4, 1}), 12);
    EXPECT_TRUE(win.has("puzzle", {{"event", "puzzle created"}, {"path", "Door"}}));
    EXPECT_EQ(test::events(win.trace, "puzzle", {{"event", "plug moved"}}).size(), 3u);
    // The moves field counts what is left: three moves leave 3 here, and six moves leave 0 in the
    // losing run.
    EXPECT_TRUE(win.has("puzzle", {{"event", "opened"}, {"path", "PlugPanel(Clone)"}, {"moves", 3.0}}));
    EXPECT_TRUE(win.has("puzzle", {{"event", "message"}, {"path", "Door"}, {"op", "AnimateContainer"}}));
    EXPECT_TRUE(win.has("active", {{"path", "Canvas/Level_Complete"}, {"value", true}}));
    EXPECT_TRUE(win.has("sound", {{"path", "PlugPanel(Clone)"}, {"clip", "lock_click"}}))
        << "a plug seats with a click";
}

TEST(PuzzlesE2E, ThePlugPanelFailsWhenTheMovesRunOut) {
    test::TempFolder tmp;
    // One plug goes back and forth between slots 2 and 3 six times. It ends where it began, so the
    // moves are used up without progress.
    PuzzleRun lose = play(tmp, "puzzle_panel", "lose", panel_input({2, 3, 3, 2, 2, 3, 3, 2, 2, 3, 3, 2}), 18);
    EXPECT_EQ(test::events(lose.trace, "puzzle", {{"event", "plug moved"}}).size(), 6u);
    EXPECT_TRUE(lose.has("puzzle", {{"event", "failed"}, {"path", "PlugPanel(Clone)"}, {"moves", 0.0}}));
    EXPECT_TRUE(lose.has("puzzle", {{"event", "fail message"}, {"path", "Door"}}));
    EXPECT_TRUE(lose.has("active", {{"path", "Canvas/Level_Fail"}, {"value", true}}));
    EXPECT_FALSE(lose.has("puzzle", {{"event", "opened"}}));
}

// --- The bomb ----------------------------------------------------------------------------------

// Wire i's cutting point, seen through the bomb's camera (the bomb stands at (0, 1, 4)).
Vec2 wire_point(int i) {
    // Heights relative to the bomb's own, 0.11 m apart from the top wire down. The index must be 0
    // to 5.
    const float ys[] = {0.27f, 0.16f, 0.05f, -0.06f, -0.17f, -0.28f};
    // Odd wires are aimed at 0.03 m lower and even ones 0.02 m higher. Wire 0 gives a height of 1
    // + 0.27 + 0.02 = 1.29 and wire 1 gives 1 + 0.16 - 0.03 = 1.13.
    const float sag = i % 2 ? 0.03f : -0.02f;
    return screen_point({0, 1.35f, 1.6f}, {8, 0, 0}, 45, {0, 1 + ys[i] - sag, 4 - 0.62f});
}

// The first wire the seed gave this role, by its number in the template.
int wire_with_role(const PuzzleRun& run, const std::string& role) {
    for (auto& e : test::events(run.trace, "puzzle", {{"event", "wire role"}})) {
        const std::string w = e["wire"];  // "Wire4=failWire"
        // The template numbers wires from 1 and wire_point from 0. In "Wire4=failWire" the digits
        // between the four letters and the equals sign give 4, so the result is 3.
        if (w.substr(w.find('=') + 1) == role) return std::stoi(w.substr(4, w.find('=') - 4)) - 1;
    }
    return -1;
}

// Plays the scene twice with the same seed: a short look to learn which wire has the role, then
// the run that cuts it. The second run gets its own name, so it does not write over the first
// one's files.
PuzzleRun cut_bomb_wire(const test::TempFolder& tmp, const std::string& role, const std::string& name) {
    PuzzleRun look = play(tmp, "puzzle_bomb", name + "_look", std::string("[") + kStart + "]", 2);
    const int wire = wire_with_role(look, role);
    EXPECT_GE(wire, 0);
    // A role that was not found is already reported by the check above. Raising -1 to 0 keeps the
    // index into the wire heights valid while the test goes on to its end.
    const Vec2 p = wire_point(std::max(wire, 0));
    // The pointer is moved onto the wire half a second before the button goes down, and the button
    // is then held for 1.5 s.
    const std::string input = std::string("[") + kStart + R"(, {"at": 2.0, "pointer": [)" +
                              std::to_string(p.x) + ", " + std::to_string(p.y) +
                              R"(]}, {"at": 2.5, "button": "Fire1", "down": true},
        {"at": 4.0, "button": "Fire1", "down": false}])";
    return play(tmp, "puzzle_bomb", name, input, 7);
}

TEST(PuzzlesE2E, CuttingAWinWireDefusesTheBombAndTheDoorOpens) {
    test::TempFolder tmp;
    PuzzleRun win = cut_bomb_wire(tmp, "winWire", "win");
    EXPECT_TRUE(win.has("puzzle", {{"event", "wire cut"}, {"path", "Bomb"}, {"role", "winWire"}}));
    const double opened = win.first_t("puzzle", {{"event", "opened"}, {"path", "Bomb"}});
    ASSERT_GT(opened, 0);
    // The door gets its message 2 s after the bomb opens. If the message never came, the -1 would
    // make the difference negative and fail the check.
    EXPECT_NEAR(
        win.first_t("puzzle", {{"event", "message"}, {"path", "Door"}, {"op", "AnimateContainer"}}) - opened,
        2.0, 0.05);
    EXPECT_TRUE(win.has("active", {{"path", "Player"}, {"value", true}}));
    EXPECT_TRUE(win.has("destroy", {{"path", "Bomb"}}));
    EXPECT_TRUE(win.has("sound", {{"path", "Bomb"}, {"clip", "wire_snip"}})) << "the cutters snip the wire";
    EXPECT_FALSE(win.has("puzzle", {{"event", "failed"}}));
}

TEST(PuzzlesE2E, CuttingAFailWireSetsTheBombOff) {
    test::TempFolder tmp;
    PuzzleRun lose = cut_bomb_wire(tmp, "failWire", "lose");
    EXPECT_TRUE(lose.has("puzzle", {{"event", "wire cut"}, {"path", "Bomb"}, {"role", "failWire"}}));
    const double failed = lose.first_t("puzzle", {{"event", "failed"}, {"path", "Bomb"}});
    ASSERT_GT(failed, 0);
    EXPECT_TRUE(lose.has("text", {{"path", "Bomb/Display/Timer"}, {"value", "BYE BYE"}}));
    // The door's fail message follows the failure by 1 s, half the delay of the winning case.
    EXPECT_NEAR(
        lose.first_t("puzzle", {{"event", "fail message"}, {"path", "Door"}, {"op", "Play"}}) - failed, 1.0,
        0.05);
    EXPECT_FALSE(lose.has("puzzle", {{"event", "opened"}}));
}

TEST(PuzzlesE2E, TheSeedDealsTheBombsColoursAndTheSameSeedDealsThemAgain) {
    test::TempFolder tmp;
    // Joins the wire roles in trace order into one string, so two deals can be compared as a
    // whole.
    auto deal = [&](int seed, const std::string& name) {
        PuzzleRun r = play(tmp, "puzzle_bomb", name, std::string("[") + kStart + "]", 1.5, seed);
        std::string out;
        for (auto& e : test::events(r.trace, "puzzle", {{"event", "wire role"}}))
            out += e["wire"].get<std::string>() + " ";
        return out;
    };
    const std::string a = deal(3, "a"), b = deal(3, "b");
    // Without this, two runs that logged no roles at all would count as equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // Only one of the seeds 4, 5 and 6 has to differ from seed 3. Asking for four different deals
    // would fail whenever two seeds happened to agree.
    std::set<std::string> deals{a};
    for (int seed : {4, 5, 6}) deals.insert(deal(seed, "s" + std::to_string(seed)));
    EXPECT_GT(deals.size(), 1u);
}

}  // namespace
}  // namespace si
