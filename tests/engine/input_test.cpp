/*
 * Drives an Input object the way a platform layer and a game would, and checks what the game reads
 * back. The usual cycle is to feed raw events, call begin_frame to latch them, and then query held
 * state, edges, axes or touches for that frame. A further begin_frame with nothing fed shows what
 * persists and what lasts a single frame. Screen size stands outside this cycle and is read back
 * right after it is set. Tests that count warnings create their LogCapture before the Input, so
 * that it sees every message.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/keys.h"

namespace si {
namespace {

// Adds each comparison as 0 or 1, so lines of other levels count for nothing. The total runs from
// the capture's start or its last clear(), which is why later checks in a test expect cumulative
// numbers.
int warnings(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.level == LogLevel::Warning;
    return n;
}

// --- Keys --------------------------------------------------------------------------------------

TEST(InputKeys, EveryKeyRoundTripsThroughItsOwnName) {
    // Holds views, not copies, so the text behind key_name has to outlive the loop. Two keys
    // sharing a name could not both round-trip, because key_from_name returns one key per name.
    std::set<std::string_view> names;
    for (int i = 0; i < kKeyCount; ++i) {
        // The cast relies on the keys being numbered without gaps from 0 up to kKeyCount - 1.
        Key k = static_cast<Key>(i);
        std::string_view name = key_name(k);
        EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
        EXPECT_EQ(key_from_name(name), k) << name;
    }
}

// An empty optional means the name is unknown, which differs from Key::None: the text "None" is a
// valid name and yields that key. Ignoring case in general would break the table, since "w" is
// accepted but "return" and "leftshift" are not.
TEST(InputKeys, NamesAreExactExceptSingleLowercaseLetters) {
    struct Case {
        std::string_view name;
        std::optional<Key> key;
    };
    // clang-format off
    const Case cases[] = {
        {"W", Key::W},           {"w", Key::W},           {"a", Key::A},
        {"z", Key::Z},           {"Alpha0", Key::Alpha0}, {"Alpha9", Key::Alpha9},
        {"Return", Key::Return}, {"F12", Key::F12},       {"LeftControl", Key::LeftControl},
        {"UpArrow", Key::UpArrow}, {"None", Key::None},
        {"return", std::nullopt}, {"Retrun", std::nullopt}, {"alpha1", std::nullopt},
        {"0", std::nullopt},      {"", std::nullopt},       {"WW", std::nullopt},
        {"F13", std::nullopt},    {"leftshift", std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << '"' << c.name << '"';
    EXPECT_EQ(key_name(Key::LeftArrow), "LeftArrow");
    EXPECT_EQ(key_name(Key::Alpha3), "Alpha3");
}

// The three answers are independent: held is the state at the end of the frame, while down and up
// tell whether an edge occurred in it. A quick tap therefore reads {false, true, true}.
struct KeyFrame {
    bool held, down, up;
};

// Uses EXPECT rather than ASSERT so that one failing answer still lets the other two be reported,
// each labelled with the moment given in when.
void expect_key(const Input& in, Key k, KeyFrame want, const char* when) {
    EXPECT_EQ(in.key(k), want.held) << when << ": held";
    EXPECT_EQ(in.key_down(k), want.down) << when << ": down";
    EXPECT_EQ(in.key_up(k), want.up) << when << ": up";
}

TEST(InputKeys, PressAndReleaseShowForOneFrameEach) {
    Input in;
    in.key_event(Key::Space, true);
    expect_key(in, Key::Space, {false, false, false}, "before the frame latches");
    in.begin_frame();
    expect_key(in, Key::Space, {true, true, false}, "frame of the press");
    in.begin_frame();
    expect_key(in, Key::Space, {true, false, false}, "next frame");
    in.key_event(Key::Space, true);  // auto-repeat while held is not a new press
    in.begin_frame();
    expect_key(in, Key::Space, {true, false, false}, "after a repeat");
    in.key_event(Key::Space, false);
    in.begin_frame();
    expect_key(in, Key::Space, {false, false, true}, "frame of the release");
    in.begin_frame();
    expect_key(in, Key::Space, {false, false, false}, "after");
    expect_key(in, Key::W, {false, false, false}, "another key");
}

TEST(InputKeys, ChangesBetweenTwoFramesAreNotLost) {
    Input in;
    // A tap shorter than a frame: both edges in one frame, not held.
    in.key_event(Key::P, true);
    in.key_event(Key::P, false);
    in.begin_frame();
    expect_key(in, Key::P, {false, true, true}, "tap");
    in.begin_frame();
    expect_key(in, Key::P, {false, false, false}, "after the tap");

    // Released and pressed again between frames while held: both edges, still held.
    in.key_event(Key::O, true);
    in.begin_frame();
    // The key is held before and after this pair of events, so comparing the two frame-end states
    // would find no change. The edges have to be noted as the events arrive.
    in.key_event(Key::O, false);
    in.key_event(Key::O, true);
    in.begin_frame();
    expect_key(in, Key::O, {true, true, true}, "re-press");
    in.begin_frame();
    expect_key(in, Key::O, {true, false, false}, "after the re-press");
}

TEST(InputKeys, AnyKeyDownCountsKeysPointerAndNamedButtonsButNotTouches) {
    // std::function gives the three lambdas one common type, so they can share a table.
    const std::vector<std::pair<const char*, std::function<void(Input&)>>> cases = {
        {"key", [](Input& in) { in.key_event(Key::F5, true); }},
        {"pointer", [](Input& in) { in.pointer_button(1, true); }},
        {"named button", [](Input& in) { in.button_event("Crouch", true); }},
    };
    for (const auto& [what, press] : cases) {
        Input in;
        // An empty frame first proves the reading starts out false, so the later true comes from
        // the press.
        in.begin_frame();
        EXPECT_FALSE(in.any_key_down()) << what;
        press(in);
        in.begin_frame();
        EXPECT_TRUE(in.any_key_down()) << what;
        in.begin_frame();
        EXPECT_FALSE(in.any_key_down()) << what << ": only in the frame of the press";
    }
    Input in;
    // The same touch would press Fire1, yet it must not count as a key press here.
    in.touch_event(0, TouchPhase::Began, {1, 1});
    in.begin_frame();
    EXPECT_FALSE(in.any_key_down());
}

// Valid pointer buttons are 0 to 2, and valid keys lie below kKeyCount, with None refused as well.
// A refused event must leave no trace in any state.
TEST(InputKeys, BadFeedingIsWarnedAndIgnored) {
    LogCapture log;
    Input in;
    in.key_event(Key::None, true);
    in.key_event(static_cast<Key>(kKeyCount + 3), true);
    in.pointer_button(3, true);
    in.pointer_button(-1, true);
    in.begin_frame();
    // Four bad calls, one warning each. The count is taken before the queries below, so it covers
    // only feeding and latching.
    EXPECT_EQ(warnings(log), 4);
    EXPECT_TRUE(log.contains("pointer button 3"));
    EXPECT_FALSE(in.key(Key::None));
    EXPECT_FALSE(in.any_key_down());
    EXPECT_FALSE(in.pointer_held(3));
    EXPECT_FALSE(in.button("Fire1"));
}

// --- Buttons -----------------------------------------------------------------------------------

TEST(InputButtons, EachBuiltInButtonFollowsEachOfItsSources) {
    using Feed = std::function<void(Input&, bool)>;
    // These factories capture their argument by value, so the returned Feed stays usable after the
    // factory call has ended.
    auto key = [](Key k) -> Feed { return [k](Input& in, bool d) { in.key_event(k, d); }; };
    auto ptr = [](int b) -> Feed { return [b](Input& in, bool d) { in.pointer_button(b, d); }; };
    auto named = [](std::string n) -> Feed { return [n](Input& in, bool d) { in.button_event(n, d); }; };
    // Press and release use the same finger id, so the release ends the very touch that the press
    // began.
    Feed touch = [](Input& in, bool d) {
        in.touch_event(4, d ? TouchPhase::Began : TouchPhase::Ended, {5, 5});
    };
    struct Case {
        const char* button;
        const char* source;
        Feed feed;
    };
    // clang-format off
    const Case cases[] = {
        {"Fire1", "left button", ptr(0)},       {"Fire1", "touch", touch},
        {"Fire1", "LeftControl", key(Key::LeftControl)}, {"Fire1", "fed", named("Fire1")},
        {"Fire2", "right button", ptr(1)},      {"Fire2", "LeftAlt", key(Key::LeftAlt)},
        {"Fire3", "middle button", ptr(2)},     {"Fire3", "LeftShift", key(Key::LeftShift)},
        {"Jump", "Space", key(Key::Space)},     {"Submit", "Return", key(Key::Return)},
        {"Cancel", "Escape", key(Key::Escape)}, {"Jump", "fed", named("Jump")},
    };
    // clang-format on
    const char* all[] = {"Fire1", "Fire2", "Fire3", "Jump", "Submit", "Cancel"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from " + c.source);
        // A fresh Input per case keeps a source held in one row from affecting the next.
        Input in;
        c.feed(in, true);
        in.begin_frame();
        for (const char* b : all) {
            // Compares text rather than pointers. Checking all six names also proves that a source
            // presses no other built-in button: LeftControl gives Fire1 and leaves Fire2 alone.
            bool mine = std::string_view(b) == c.button;
            EXPECT_EQ(in.button(b), mine) << b;
            EXPECT_EQ(in.button_down(b), mine) << b;
        }
        // Nothing is fed for this frame, so the button stays held but its press edge is gone.
        in.begin_frame();
        EXPECT_TRUE(in.button(c.button));
        EXPECT_FALSE(in.button_down(c.button));
        c.feed(in, false);
        in.begin_frame();
        // In the touch row the ended touch is still listed in this frame, but it no longer holds
        // Fire1.
        EXPECT_FALSE(in.button(c.button));
        EXPECT_TRUE(in.button_up(c.button));
    }
}

TEST(InputButtons, AButtonWithTwoSourcesIsHeldUntilTheLastLetsGo) {
    Input in;
    in.key_event(Key::LeftControl, true);
    in.begin_frame();
    // ASSERT, because the rest of the test means nothing unless the first source has pressed the
    // button.
    ASSERT_TRUE(in.button_down("Fire1"));
    in.pointer_button(0, true);  // second source: no second press
    in.begin_frame();
    EXPECT_FALSE(in.button_down("Fire1"));
    // The pointer reports its own press although Fire1 does not: button edges follow the combined
    // state of the sources, pointer edges follow the single pointer button.
    EXPECT_TRUE(in.pointer_down(0));
    in.key_event(Key::LeftControl, false);  // one source left: no release
    in.begin_frame();
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_FALSE(in.button_up("Fire1"));
    in.pointer_button(0, false);
    in.begin_frame();
    EXPECT_FALSE(in.button("Fire1"));
    EXPECT_TRUE(in.button_up("Fire1"));
    EXPECT_TRUE(in.pointer_up(0));
}

// Fingers down go 1, 2, 1, 0 over the four frames. Fire1 has edges only where the number leaves or
// reaches zero.
TEST(InputButtons, Fire1HeldWhileAnyFingerIsDown) {
    Input in;
    in.touch_event(1, TouchPhase::Began, {10, 10});
    in.begin_frame();
    EXPECT_TRUE(in.button_down("Fire1"));
    in.touch_event(2, TouchPhase::Began, {20, 20});
    in.begin_frame();
    EXPECT_FALSE(in.button_down("Fire1"));
    in.touch_event(1, TouchPhase::Ended, {10, 10});
    in.begin_frame();
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_FALSE(in.button_up("Fire1"));
    // Cancelled lets go of the button just as Ended does.
    in.touch_event(2, TouchPhase::Cancelled, {20, 20});
    in.begin_frame();
    EXPECT_FALSE(in.button("Fire1"));
    EXPECT_TRUE(in.button_up("Fire1"));
    // Pointer button 0 itself is not pressed by touches.
    EXPECT_FALSE(in.pointer_up(0));
}

TEST(InputButtons, NamedButtonsAreCaseSensitiveAndFalseUntilFed) {
    Input in;
    in.button_event("Crouch", true);
    // Holding LeftControl makes Fire1 true, so the false reading for "fire1" below comes from its
    // case and not from an idle button.
    in.key_event(Key::LeftControl, true);
    in.begin_frame();
    EXPECT_TRUE(in.button("Crouch"));
    EXPECT_TRUE(in.button_down("Crouch"));
    EXPECT_FALSE(in.button("crouch"));
    EXPECT_FALSE(in.button("fire1"));
    EXPECT_FALSE(in.button("Sprint"));
    in.button_event("Crouch", false);
    in.begin_frame();
    EXPECT_TRUE(in.button_up("Crouch"));
    EXPECT_FALSE(in.button("Crouch"));
}

// --- Axes --------------------------------------------------------------------------------------

TEST(InputAxes, KeysGiveRawDirections) {
    struct Case {
        std::vector<Key> held;
        float horizontal, vertical;
    };
    using enum Key;
    // Opposite directions cancel to 0, even across key sets, as with A and RightArrow. Two keys
    // for one direction do not add up: D with RightArrow gives 1, not 2. Diagonals are not
    // normalised, so W with A reads -1 and 1.
    const Case cases[] = {
        {{}, 0, 0},
        {{A}, -1, 0},
        {{D}, 1, 0},
        {{LeftArrow}, -1, 0},
        {{RightArrow}, 1, 0},
        {{A, D}, 0, 0},
        {{LeftArrow, RightArrow}, 0, 0},
        {{A, RightArrow}, 0, 0},
        {{D, RightArrow}, 1, 0},
        {{W}, 0, 1},
        {{S}, 0, -1},
        {{UpArrow}, 0, 1},
        {{DownArrow}, 0, -1},
        {{W, S}, 0, 0},
        {{UpArrow, S}, 0, 0},
        {{W, UpArrow}, 0, 1},
        {{W, A}, -1, 1},
        {{DownArrow, RightArrow}, 1, -1},
    };
    for (const auto& c : cases) {
        std::string keys;
        // Builds a label for failure messages only.
        for (Key k : c.held) keys += std::string(key_name(k)) + " ";
        Input in;
        for (Key k : c.held) in.key_event(k, true);
        in.begin_frame();
        // Exact float comparison is fine here, since -1, 0 and 1 are represented exactly.
        EXPECT_EQ(in.axis("Horizontal"), c.horizontal) << keys;
        EXPECT_EQ(in.axis("Vertical"), c.vertical) << keys;
    }
}

TEST(InputAxes, ANonZeroOverrideWinsUntilCleared) {
    Input in;
    // D pulls towards +1, against the override's sign. Reading -0.5 proves that the override
    // replaces the keys; a sum would give 0.5.
    in.key_event(Key::D, true);
    in.axis_override("Horizontal", -0.5f);
    EXPECT_EQ(in.axis("Horizontal"), 0.0f) << "overrides are frame input too";
    in.begin_frame();
    EXPECT_EQ(in.axis("Horizontal"), -0.5f);
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
    in.begin_frame();
    EXPECT_EQ(in.axis("Horizontal"), -0.5f) << "holds until set again";
    in.axis_override("Horizontal", 0.25f);
    in.begin_frame();
    EXPECT_EQ(in.axis("Horizontal"), 0.25f);
    // Zero is the clearing value, so an override cannot pin an axis to 0 while its keys are held.
    in.axis_override("Horizontal", 0.0f);
    in.begin_frame();
    EXPECT_EQ(in.axis("Horizontal"), 1.0f) << "cleared: the keys speak again";

    // Latches a starting position first, because the first position ever fed gives no delta. The
    // 50 units that follow would read as 5.0 on Mouse X, so 2.0 can only be the override.
    in.pointer_position({0, 0});
    in.begin_frame();
    in.pointer_position({50, 0});
    in.axis_override("Mouse X", 2.0f);
    in.begin_frame();
    EXPECT_EQ(in.axis("Mouse X"), 2.0f);
}

TEST(InputAxes, UnknownAxisReadsZeroWithOneWarningPerName) {
    LogCapture log;
    Input in;
    in.begin_frame();
    // Reading is what triggers the warning. Three reads of one name leave a single line, so a
    // lookup made every frame does not flood the log.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(in.axis("Horizontl"), 0.0f);
    EXPECT_EQ(warnings(log), 1);
    EXPECT_TRUE(log.contains("\"Horizontl\""));
    // Axis names are case-sensitive, so this counts as another unknown name with a warning of its
    // own.
    EXPECT_EQ(in.axis("horizontal"), 0.0f);
    EXPECT_EQ(warnings(log), 2);

    // An axis a gamepad or script has set is known, also once it is back at 0.
    in.axis_override("Throttle", 0.75f);
    in.begin_frame();
    EXPECT_EQ(in.axis("Throttle"), 0.75f);
    in.axis_override("Throttle", 0.0f);
    in.begin_frame();
    EXPECT_EQ(in.axis("Throttle"), 0.0f);
    EXPECT_EQ(warnings(log), 2);
}

// --- Pointer -----------------------------------------------------------------------------------

TEST(InputPointer, DeltaAndMouseAxesCoverTheMovementSinceThePreviousFrame) {
    Input in;
    in.pointer_position({100, 200});
    in.begin_frame();
    EXPECT_EQ(in.pointer_position(), Vec2(100, 200));
    EXPECT_EQ(in.pointer_delta(), Vec2(0, 0)) << "the first position is not a jump from the origin";

    in.pointer_position({110, 210});
    in.pointer_position({130, 190});  // only where it ends up counts
    EXPECT_EQ(in.pointer_position(), Vec2(100, 200)) << "not latched yet";
    in.begin_frame();
    EXPECT_EQ(in.pointer_position(), Vec2(130, 190));
    // The delta runs from latched position to latched position: 130 - 100 = 30 and 190 - 200 =
    // -10. The intermediate (110, 210) has no part in it.
    EXPECT_EQ(in.pointer_delta(), Vec2(30, -10));
    // Mouse axes are the delta times 0.1, so 30 becomes 3 and -10 becomes -1. The scaled result
    // may be rounded, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -1.0f);

    // Without a new position the pointer stays where it was, and the delta must fall to zero
    // rather than repeat.
    in.begin_frame();
    EXPECT_EQ(in.pointer_delta(), Vec2(0, 0));
    EXPECT_EQ(in.axis("Mouse X"), 0.0f);
    EXPECT_EQ(in.pointer_position(), Vec2(130, 190));
}

TEST(InputPointer, ScreenSizeRefusesEmptySizes) {
    LogCapture log;
    Input in;
    EXPECT_EQ(in.screen_width(), Input::kDefaultScreenWidth);
    in.set_screen_size(800, 600);
    // One bad dimension refuses the whole call. Both values stay at 800 by 600, and each refusal
    // logs one warning.
    in.set_screen_size(0, 600);
    in.set_screen_size(800, -1);
    EXPECT_EQ(in.screen_width(), 800);
    EXPECT_EQ(in.screen_height(), 600);
    EXPECT_EQ(warnings(log), 2);
}

// --- Touches -----------------------------------------------------------------------------------

TEST(InputTouch, PhaseNamesRoundTrip) {
    for (auto p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                   TouchPhase::Cancelled})
        EXPECT_EQ(touch_phase_from_name(touch_phase_name(p)), p) << touch_phase_name(p);
    // STREQ compares characters; EXPECT_EQ on C strings would compare addresses.
    EXPECT_STREQ(touch_phase_name(TouchPhase::Stationary), "stationary");
    // Parsing is exact: names are lowercase, and the cancelled phase is spelled with two l's.
    EXPECT_EQ(touch_phase_from_name("Began"), std::nullopt);
    EXPECT_EQ(touch_phase_from_name("canceled"), std::nullopt);
}

TEST(InputTouch, OneFingerGoesThroughItsPhasesAndIsRemovedAfterItEnds) {
    Input in;
    in.touch_event(7, TouchPhase::Began, {10, 20});
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    // The argument of touch() is a position in the current list, not a finger id: finger 7 sits at
    // index 0.
    EXPECT_EQ(in.touch(0).finger_id, 7);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, Vec2(10, 20));
    EXPECT_EQ(in.touch(0).delta, Vec2(0, 0));

    // A finger that sends no event in a frame stays listed and turns Stationary.
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);

    in.touch_event(7, TouchPhase::Moved, {15, 18});
    in.touch_event(7, TouchPhase::Moved, {25, 30});
    in.begin_frame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).position, Vec2(25, 30));
    // Both moves merge into one delta from the last latched position: (25, 30) - (10, 20) = (15,
    // 10).
    EXPECT_EQ(in.touch(0).delta, Vec2(15, 10));

    in.begin_frame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(0).delta, Vec2(0, 0));

    in.touch_event(7, TouchPhase::Ended, {26, 30});
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(0).delta, Vec2(1, 0));

    // An ended touch is listed for exactly one frame, so that the game can see the end, and is
    // then dropped.
    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_TRUE(in.touches().empty());
}

TEST(InputTouch, ATapBetweenTwoFramesShowsBeganThenEnded) {
    for (auto end : {TouchPhase::Ended, TouchPhase::Cancelled}) {
        SCOPED_TRACE(touch_phase_name(end));
        Input in;
        in.touch_event(0, TouchPhase::Began, {5, 5});
        in.touch_event(0, TouchPhase::Moved, {8, 5});
        in.touch_event(0, end, {9, 5});
        in.begin_frame();
        ASSERT_EQ(in.touch_count(), 1);
        EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
        // The phase is held back but the position is not: the first frame already shows where the
        // finger ended up.
        EXPECT_EQ(in.touch(0).position, Vec2(9, 5));
        // Nothing new is fed; this frame delivers the end that was kept waiting behind Began.
        in.begin_frame();
        ASSERT_EQ(in.touch_count(), 1);
        EXPECT_EQ(in.touch(0).phase, end);
        in.begin_frame();
        EXPECT_EQ(in.touch_count(), 0);
    }
}

TEST(InputTouch, TouchesKeepTheOrderTheirFingersWentDown) {
    Input in;
    in.touch_event(5, TouchPhase::Began, {1, 1});
    in.touch_event(2, TouchPhase::Began, {2, 2});
    in.begin_frame();
    in.touch_event(9, TouchPhase::Began, {3, 3});
    // Finger 5 ends in the frame in which finger 9 begins, so the list holds three entries for
    // that frame.
    in.touch_event(5, TouchPhase::Ended, {1, 1});
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 3);
    EXPECT_EQ(in.touches()[0].finger_id, 5);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches()[1].finger_id, 2);
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touches()[2].finger_id, 9);
    EXPECT_EQ(in.touches()[2].phase, TouchPhase::Began);
    // Removing finger 5 moves the others down one place. An index is therefore valid for one frame
    // only; follow a finger by its id.
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touch(0).finger_id, 2);
    EXPECT_EQ(in.touch(1).finger_id, 9);

    // A finger id can come back once its old touch has ended.
    in.touch_event(2, TouchPhase::Ended, {2, 2});
    in.begin_frame();
    // The returning finger gets a new touch at the end of the list, behind 9, and not its former
    // place.
    in.touch_event(2, TouchPhase::Began, {4, 4});
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touch(0).finger_id, 9);
    EXPECT_EQ(in.touch(1).finger_id, 2);
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
}

TEST(InputTouch, EventsForFingersInTheWrongStateAreWarnedAndIgnored) {
    LogCapture log;
    Input in;
    in.touch_event(3, TouchPhase::Moved, {1, 1});
    in.touch_event(3, TouchPhase::Ended, {1, 1});
    in.touch_event(4, TouchPhase::Began, {1, 1});
    // Refused because finger 4 is already down; its position must stay (1, 1). With the two events
    // for finger 3, which never began, that makes three warnings.
    in.touch_event(4, TouchPhase::Began, {9, 9});
    in.begin_frame();
    EXPECT_EQ(warnings(log), 3);
    EXPECT_TRUE(log.contains("finger 3"));
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).position, Vec2(1, 1));

    log.clear();
    // An index outside the list, whether past the end or negative, yields a placeholder touch with
    // finger id -1 and one warning per call, so callers can read the result without a null check.
    const Touch& none = in.touch(1);
    EXPECT_EQ(none.finger_id, -1);
    EXPECT_EQ(in.touch(-1).finger_id, -1);
    EXPECT_EQ(warnings(log), 2);
}

}  // namespace
}  // namespace si
