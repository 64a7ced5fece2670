// The bomb: the shuffle, roles and colours from the seed, the countdown and its last frame, cutting
// wires of each role, cut progress running back, and turning the view too fast. The real bomb
// template, reporting to a container whose messages a spy counts.

#include <gtest/gtest.h>

#include <set>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/puzzles/lh_bomb_lock_test.h"
#include "game/puzzles/lh_container.h"
#include "puzzle_fixture.h"

namespace game::test {
namespace {

// Plays a bomb puzzle built from its template in a running level and checks what it deals, shows,
// traces and reports. The scene builder writes the level text, the run struct loads it and steps
// one frame so that the wires are dealt, and the tests then step further frames and read the
// bomb's fields, the trace and the spy's counters. A cut needs a fixed order: aim, one frame so
// that the wire under the pointer is picked, then press and hold. Extra fields are pasted behind
// an existing one, so they must begin with a comma.
std::string bomb_scene(const std::string& fields = "") {
    return R"([
      {"name": "Door", "components": [{"type": "LHContainer",
         "activateFunctions": [{"Reciever": "Spy", "FunctionName": "Opened"}],
         "failFunctions": [{"reciever": "Spy", "functionName": "Alarm"}]}]},
      {"name": "Bomb", "template": "templates/puzzles/bomb.json", "position": [0, 50, 0],
       "overrides": {".": {"LHbombLockTest": {"lockParent": "Door", "activator": "Player")" +
           fields + R"(}}}}
    ])";
}

si::Color hex(uint32_t rgb) {
    return {float((rgb >> 16) & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255, float(rgb & 0xFF) / 255, 1};
}
// Sums the three channel differences and leaves alpha out. One 8-bit step is 1 / 255 = 0.0039, so
// two steps in total (0.0078) still match and three (0.0118) do not.
bool near(si::Color a, si::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.01f;
}

struct BombRun : PuzzleRun {
    explicit BombRun(const std::string& fields = "", uint32_t seed = 1)
        : PuzzleRun(bomb_scene(fields), "[]", seed) {
        frames(1);
    }
    // Looks the bomb up afresh at each call and gives null once it is gone, which is how the tests
    // see that it ended. The wire lookups and aim need it to be there still.
    LHbombLockTest* bomb() {
        return find_or_null("Bomb") ? find("Bomb").get_component<LHbombLockTest>() : nullptr;
    }
    std::vector<si::SceneObject*> wires() {
        std::vector<si::SceneObject*> out;
        for (auto& w : bomb()->wires) out.push_back(w.get());
        return out;
    }
    si::SceneObject* wire_named(const std::string& role) {
        for (auto* w : wires())
            if (w && w->name() == role) return w;
        return nullptr;
    }
    // Points the pointer at a wire through the bomb's camera.
    void aim(si::SceneObject& wire) {
        auto& cam = *bomb()->cameraObject->get_component<si::Camera>();
        const auto* sphere = wire.get_component<si::SphereCollider>();
        // The sphere's centre is in the wire's own space. It goes to world space first and then to
        // the screen, so the pointer meets the middle of the collider even when the wire's origin
        // lies elsewhere.
        const si::Vec3 p = cam.world_to_screen_point(wire.transform().transform_point(sphere->centre));
        input().pointer_position({p.x, p.y});
    }
    void press(bool down) { input().pointer_button(0, down); }
    si::Color colour(si::SceneObject& o) { return o.get_component<si::Renderer>()->material().color(); }
    std::string symbol(si::SceneObject& wire) {
        return wire.find_child("Symbol")->get_component<si::TextMesh>()->text();
    }
    MessageSpy& spy() { return get<MessageSpy>("Spy"); }
};

TEST(BombShuffle, NoEntryStaysInItsPlaceAndTheResultIsOneCycle) {
    for (int n = 2; n <= 7; ++n) {
        for (uint32_t seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(testing::Message() << n << " entries, seed " << seed);
            si::Random random(seed);
            std::vector<int> v(static_cast<size_t>(n), 0);
            for (int i = 0; i < n; ++i) v[size_t(i)] = i;
            RandomizeBuiltinArray(v, random);
            for (int i = 0; i < n; ++i) EXPECT_NE(v[size_t(i)], i);
            // Follows the entries as links from 0 back to 0 and counts the hops. {1, 2, 0} goes 0,
            // 1, 2, 0 in 3 hops; {1, 0, 3, 2} also leaves no entry in place but is back after 2,
            // so only this count tells it apart. The bound on steps ends the walk if the values
            // are no permutation.
            int steps = 0, at = 0;
            do {
                at = v[size_t(at)];
                ++steps;
            } while (at != 0 && steps <= n);
            EXPECT_EQ(steps, n);
        }
    }
    si::Random random(3);
    std::vector<int> one{7}, none;
    RandomizeBuiltinArray(one, random);
    RandomizeBuiltinArray(none, random);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST(Bomb, RolesGoToTheShuffledWiresWithTheShuffledColoursAndTheirSymbols) {
    BombRun r;
    std::map<std::string, int> roles;
    for (auto* w : r.wires()) roles[w->name()]++;
    EXPECT_EQ(roles, (std::map<std::string, int>{{"failWire", 2}, {"timerWire", 2}, {"winWire", 2}}));
    auto& bomb = *r.bomb();
    const std::vector<std::string> listed_symbols{"=", "O", "X", "+"};
    const std::vector<si::Color> listed_colours{hex(0xE53935), hex(0x1E88E5), hex(0xFDD835), hex(0x43A047)};
    for (auto* w : r.wires()) {
        // After the shuffle wireColors is indexed by role: 0 win, 1 fail, 2 timer, with the fourth
        // colour left over.
        const int role = w->name() == "winWire" ? 0 : w->name() == "failWire" ? 1 : 2;
        EXPECT_EQ(r.colour(*w), bomb.wireColors[size_t(role)]) << w->name();
        EXPECT_FALSE(w->find_child("WireCut")->active_self());
        EXPECT_EQ(r.colour(*w->find_child("WireCut")), bomb.wireColors[size_t(role)]);
        // The symbol travels with its colour.
        size_t k = 0;
        while (k < listed_colours.size() && !near(listed_colours[k], r.colour(*w))) ++k;
        ASSERT_LT(k, listed_colours.size());
        EXPECT_EQ(r.symbol(*w), listed_symbols[k]);
    }
    // The colour listed first is never the win colour; the wire listed first is never the first given a role.
    EXPECT_FALSE(near(bomb.wireColors[0], listed_colours[0]));
    auto dealt = r.events("puzzle", {{"event", "wire role"}});
    ASSERT_EQ(dealt.size(), 6u);
    EXPECT_EQ(dealt[0]["wire"].get<std::string>().rfind("Wire1=", 0), std::string::npos);
    EXPECT_FALSE(r.find("Player").active_self());  // the bomb took over from the player
}

TEST(Bomb, TheSeedDecidesTheRolesAndColours) {
    auto deal = [](uint32_t seed) {
        BombRun r("", seed);
        std::string out;
        for (auto* w : r.wires()) out += w->path() + ":" + r.symbol(*w) + " ";
        return out;
    };
    EXPECT_EQ(deal(5), deal(5));
    std::set<std::string> deals;
    for (uint32_t seed = 1; seed <= 6; ++seed) deals.insert(deal(seed));
    // Two seeds may deal alike by chance, so this asks only that the six do not all agree.
    EXPECT_GT(deals.size(), 1u);
}

TEST(Bomb, TooFewWiresOrColoursAreWarnedAndThePuzzleGoesOn) {
    {
        // Nine wires are asked of six. Win takes 3 and fail takes 3, which leaves none for the
        // timer role, so the map below must have no timerWire entry at all.
        BombRun r(R"(, "winWiresCount": 3, "failWiresCount": 3, "timerWiresCount": 3)");
        EXPECT_TRUE(r.log->contains(
            "The number of win/fail/timer wires is larger than the total number of wires available"));
        std::map<std::string, int> roles;
        for (auto* w : r.wires()) roles[w->name()]++;
        EXPECT_EQ(roles, (std::map<std::string, int>{{"failWire", 3}, {"winWire", 3}}));
    }
    {
        BombRun r(R"(, "wireColors": ["#FF0000", "#00FF00"], "wireSymbols": ["a", "b"])");
        EXPECT_TRUE(r.log->contains("Must have at least 3 wire colors"));
        for (auto* w : r.wires()) {
            // The role names begin with a small letter, so the prefix Wire shows that no role was
            // dealt. The cut ends are still active too, where dealing would have switched them
            // off.
            EXPECT_EQ(w->name().rfind("Wire", 0), 0u) << w->name();
            EXPECT_TRUE(w->find_child("WireCut")->active_self());
        }
        r.seconds(1);
        EXPECT_NE(r.bomb(), nullptr);  // armed, counting down
    }
}

TEST(Bomb, TheCountdownShowsMinutesSecondsAndTenths) {
    struct Case {
        float t;
        const char* shown;
    } cases[] = {
        {99, "01:39:0"}, {9.75f, "00:09:7"}, {60, "01:00:0"}, {0.05f, "00:00:0"}, {125.5f, "02:05:5"}};
    // Tenths are cut off, not rounded: 9.75 shows 7 and 0.05 shows 0. Whole minutes are taken out
    // first, so 125.5 is 2 minutes and 5.5 seconds.
    for (const Case& c : cases) EXPECT_EQ(LHbombLockTest::CountdownText(c.t), c.shown) << c.t;
}

TEST(Bomb, InTheFrameTheCountdownPassesZeroItsTextIsReplacedByByeBye) {
    // Two frames of 1/60 s make 0.033 s, enough to pass 0.03 even if the frame run at construction
    // counted nothing.
    BombRun r(R"(, "timeLeft": 0.03)");
    r.frames(2);
    auto texts = r.events("text", {{"path", "Bomb/Display/Timer"}});
    ASSERT_GE(texts.size(), 2u);
    const auto& last = texts.back();
    const auto& before = texts[texts.size() - 2];
    EXPECT_EQ(last["value"], "BYE BYE");
    EXPECT_EQ(before["frame"], last["frame"]);  // written, then replaced at once
    EXPECT_NE(before["value"], "BYE BYE");
    EXPECT_TRUE(r.bomb()->failure);
    r.seconds(1.05);
    EXPECT_EQ(r.bomb(), nullptr);
    EXPECT_EQ(r.spy().alarms, 1);
    EXPECT_EQ(r.spy().opened, 0);
    EXPECT_TRUE(r.find("Player").active_self());
    EXPECT_TRUE(r.get<LHContainer>("Door").enabled());
    EXPECT_FALSE(r.level().GameOver);  // the bomb does not report to the level state
}

TEST(Bomb, HoldingTheButtonOnAWireCutsItAndItsRoleDecides) {
    struct Case {
        const char* role;
        int opened, alarms;
        // The countdown speed expected after the cut; 0 marks a role that ends the bomb, so there
        // is none left to ask.
        float speed;
    } cases[] = {{"winWire", 1, 0, 0}, {"failWire", 0, 1, 0}, {"timerWire", 0, 0, 1.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        BombRun r;
        si::SceneObject* wire = r.wire_named(c.role);
        ASSERT_NE(wire, nullptr);
        si::ObjectRef cut_ends(wire->find_child("WireCut"));
        r.aim(*wire);
        r.frames(1);
        EXPECT_EQ(r.bomb()->currentWire.get(), wire);
        r.press(true);
        // A cut needs about 1 s of holding: at 0.9 s it is still going on, at 1.1 s it is done.
        r.seconds(0.9);
        EXPECT_TRUE(r.bomb()->isCuttingWire);
        r.seconds(0.2);
        EXPECT_EQ(r.puzzle_events("wire cut", "Bomb"), 1);
        EXPECT_TRUE(cut_ends && cut_ends->active_self());  // the cut ends stay
        r.press(false);
        r.seconds(2.1);
        EXPECT_EQ(r.spy().opened, c.opened);
        EXPECT_EQ(r.spy().alarms, c.alarms);
        if (c.speed > 0) {
            ASSERT_NE(r.bomb(), nullptr);
            EXPECT_FLOAT_EQ(r.bomb()->timerSpeed, 1.1f);
            si::SceneObject* second = r.wire_named("timerWire");
            ASSERT_NE(second, nullptr);
            r.aim(*second);
            r.frames(1);
            r.press(true);
            r.seconds(1.1);
            // The factor is applied to the current speed: 1.1 * 1.1 = 1.21, where adding 0.1 twice
            // would give 1.2.
            EXPECT_NEAR(r.bomb()->timerSpeed, 1.21f, 1e-5);
        } else {
            EXPECT_EQ(r.bomb(), nullptr);
            EXPECT_EQ(r.get<LHContainer>("Door").locked, c.opened == 0);
        }
    }
}

TEST(Bomb, LettingGoEarlyRunsTheCutBackWhileTheCutterOpensAndPressingAgainResumes) {
    BombRun r;
    si::SceneObject* wire = r.wire_named("timerWire");
    r.aim(*wire);
    r.frames(1);
    r.press(true);
    r.seconds(0.5);
    r.press(false);
    r.frames(2);
    const float after_release = r.bomb()->wireCutTimeCount;
    EXPECT_GT(after_release, 0.4f);
    EXPECT_LE(after_release, 0.52f);
    r.frames(6);
    EXPECT_NEAR(r.bomb()->wireCutTimeCount, after_release - 6.0f / 60, 1e-3);
    // Pressed again, the cut finishes sooner than a fresh one.
    r.press(true);
    // More than 0.3 s of progress is left (0.4 - 0.1), so 0.75 s more completes the cut, while a
    // fresh hold of even 0.9 s is too short.
    r.seconds(0.75);
    EXPECT_EQ(r.puzzle_events("wire cut", "Bomb"), 1);
}

TEST(Bomb, TurningSlowlyIsFreeAndTurningTooFastForASecondSetsItOff) {
    BombRun r;
    si::SceneObject& cam = r.find("Bomb/Camera");
    const float distance = glm::length(cam.transform().position() - r.find("Bomb").transform().position());
    r.input().pointer_button(2, true);         // the middle button
    r.input().axis_override("Mouse X", 0.3f);  // 1.5 degrees a frame
    r.seconds(2);
    EXPECT_FLOAT_EQ(r.bomb()->rotateFailTime, 1);
    EXPECT_NEAR(glm::length(cam.transform().position() - r.find("Bomb").transform().position()), distance,
                1e-3);
    r.input().axis_override("Mouse X", 1.0f);  // 5 degrees a frame
    r.seconds(0.5);
    // Above the speed limit the allowance drops in real time, so half of it is left after 0.5 s.
    // The tolerance is a little over one frame.
    EXPECT_NEAR(r.bomb()->rotateFailTime, 0.5f, 0.02f);
    EXPECT_FALSE(r.bomb()->failure);
    r.seconds(0.52);
    EXPECT_TRUE(r.bomb()->failure);
    EXPECT_EQ(r.puzzle_events("turned too fast", "Bomb"), 1);
}

}  // namespace
}  // namespace game::test
