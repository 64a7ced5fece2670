/*
 * Checks how a JSON script of timed input becomes an ordered event list, how that list is handed
 * out frame by frame, and how an event reaches Input. Parsing cases compare event values and error
 * texts, so the wording of a fault is part of what is checked. Delivery cases pass their own clock
 * to take_due, and scene_loaded starts a waiting chapter whose times count from that load. The
 * apply case feeds Input first and reads its state only after begin_frame.
 */
#include "engine/input/input_script.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/input.h"

namespace si {
namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so need a void function. On
// failure it hands back an empty script, so the caller goes on to its own checks instead of
// dereferencing nothing.
InputScript parse_ok(std::string_view text) {
    std::string error;
    auto script = InputScript::parse(text, "input.json", &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : InputScript{};
}

// The events are written out of order on purpose: the quit at 2.5 comes first in the text and last
// in the result, while the two keys at 0 are third and last in the text and lead the result.
TEST(InputScriptParse, GoodFileGivesEveryKindInTimeOrder) {
    auto script = parse_ok(R"([
        {"at": 2.5, "quit": true},
        {"at": 1, "click": "Canvas/Btn_Start", "comment": "start the level"},
        {"at": 0, "key": "Return", "down": true},
        {"at": 1, "button": "Fire1", "down": false},
        {"at": 0.5, "axis": "Horizontal", "value": -0.5},
        {"at": 1, "pointer": [320, 240.5]},
        {"at": 0.25, "touch": {"index": 2, "phase": "moved", "x": 10, "y": 20}},
        {"at": 0, "key": "w", "down": false}
    ])");
    const auto& ev = script.events();
    ASSERT_EQ(ev.size(), 8u);
    std::vector<double> at;
    for (const auto& e : ev) at.push_back(e.at);
    // Exact comparison is fine here, as these times are all exact in binary; the same goes for
    // -0.5 and 240.5 below.
    EXPECT_EQ(at, (std::vector<double>{0, 0, 0.25, 0.5, 1, 1, 1, 2.5}));

    // Equal times keep file order.
    EXPECT_EQ(std::get<KeyEv>(ev[0].what), (KeyEv{Key::Return, true}));
    // The script says "w" in lower case and still gets Key::W.
    EXPECT_EQ(std::get<KeyEv>(ev[1].what), (KeyEv{Key::W, false}));
    EXPECT_EQ(std::get<TouchEv>(ev[2].what), (TouchEv{2, TouchPhase::Moved, Vec2(10, 20)}));
    EXPECT_EQ(std::get<AxisEv>(ev[3].what), (AxisEv{"Horizontal", -0.5f}));
    EXPECT_EQ(std::get<ClickEv>(ev[4].what), (ClickEv{"Canvas/Btn_Start"}));
    EXPECT_EQ(std::get<ButtonEv>(ev[5].what), (ButtonEv{"Fire1", false}));
    EXPECT_EQ(std::get<PointerEv>(ev[6].what), (PointerEv{Vec2(320, 240.5f)}));
    EXPECT_TRUE(std::holds_alternative<QuitEv>(ev[7].what));
    // Nothing has been taken yet, and parsing alone does not use events up.
    EXPECT_FALSE(script.finished());

    // A script with no events has nothing left to deliver, so it is finished before the first
    // take_due.
    EXPECT_TRUE(parse_ok("[]").finished());
}

TEST(InputScriptParse, ManyEventsAtTheSameTimesKeepTheirFileOrder) {
    // Enough events that a sort which is not stable would shuffle equal times.
    std::string text = "[";
    // The click path holds the event's place in the file, while its time cycles through three
    // values: i = 0, 1, 2, 3 give times 1, 0, 2, 1. Each time is thus shared by about 21 events
    // spread over the whole text.
    for (int i = 0; i < 64; ++i)
        text += fmt::format("{}{{\"at\": {}, \"click\": \"{}\"}}", i ? "," : "", (64 - i) % 3, i);
    text += "]";
    auto script = parse_ok(text);
    ASSERT_EQ(script.events().size(), 64u);
    // Comparing neighbours is enough: if no pair is out of order, the whole list is sorted. Where
    // two times are equal, the smaller path number, the earlier one in the file, has to come
    // first.
    for (size_t i = 1; i < script.events().size(); ++i) {
        const auto& a = script.events()[i - 1];
        const auto& b = script.events()[i];
        ASSERT_LE(a.at, b.at);
        if (a.at == b.at) {
            EXPECT_LT(std::stoi(std::get<ClickEv>(a.what).path), std::stoi(std::get<ClickEv>(b.what).path));
        }
    }
}

TEST(InputScriptParse, BadEventsAreNamedWithFileIndexAndFault) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Event numbers count from 0 in file order, so the misspelt key after three good events is
    // event 3. "None" gets its own message, apart from that of an unknown name. An after_load of
    // 10, -1 or 1.5 shows both ends of the range and that fractions are not rounded. The axis
    // value 1e300 is a valid double but too large for a float, and is refused with the same words
    // as a string. Faults inside a touch object carry an extra "touch:" prefix.
    const Case cases[] = {
        {R"({"at": 0, "quit": true})",
         R"(input.json: expected an array of events, got {"at":0,"quit":true})"},
        {R"([{"at": 0, "quit": true}, 3])", "input.json: event 1: expected an object, got 3"},
        {R"([{"key": "A", "down": true}])", R"(input.json: event 0: missing "at")"},
        {R"([{"at": "1s", "quit": true}])",
         R"(input.json: event 0: "at" must be a number of seconds, got "1s")"},
        {R"([{"at": -0.5, "quit": true}])", R"(input.json: event 0: "at" must not be negative, got -0.5)"},
        {R"([{"at": 0}])",
         R"(input.json: event 0: no event kind: expected one of "key", "button", "axis", "pointer", "touch", "click", "send", "inspect", "quit")"},
        {R"([{"at": 0, "key": "A", "click": "X", "down": true}])",
         R"(input.json: event 0: more than one event kind: "key" and "click")"},
        {R"([{"at":0,"quit":true},{"at":0,"quit":true},{"at":0,"quit":true},{"at": 1, "key": "Retrun", "down": true}])",
         R"(input.json: event 3: unknown key "Retrun")"},
        {R"([{"at": 0, "key": 13, "down": true}])",
         R"(input.json: event 0: "key" must be a key name, got 13)"},
        {R"([{"at": 0, "key": "None", "down": true}])",
         R"(input.json: event 0: key "None" cannot be pressed)"},
        {R"([{"at": 0, "key": "A"}])", R"(input.json: event 0: missing "down")"},
        {R"([{"at": 0, "key": "A", "down": 1}])",
         R"(input.json: event 0: "down" must be true or false, got 1)"},
        {R"([{"at": 0, "quit": true, "after_load": 10}])",
         R"(input.json: event 0: "after_load" must be a build index from 0 to 9, got 10)"},
        {R"([{"at": 0, "quit": true, "after_load": -1}])",
         R"(input.json: event 0: "after_load" must be a build index from 0 to 9, got -1)"},
        {R"([{"at": 0, "quit": true, "after_load": 1.5}])",
         R"(input.json: event 0: "after_load" must be a build index from 0 to 9, got 1.5)"},
        {R"([{"at": 0, "quit": true, "after_load": "1"}])",
         R"(input.json: event 0: "after_load" must be a build index from 0 to 9, got "1")"},
        {R"([{"at": 0, "key": "A", "donw": true, "down": true}])",
         R"(input.json: event 0: unexpected field "donw" in this "key" event)"},
        {R"([{"at": 0, "key": "A", "down": true, "value": 1}])",
         R"(input.json: event 0: unexpected field "value" in this "key" event)"},
        {R"([{"at": 0, "button": "", "down": true}])",
         R"(input.json: event 0: "button" must be a button name, got "")"},
        {R"([{"at": 0, "button": "Jump"}])", R"(input.json: event 0: missing "down")"},
        {R"([{"at": 0, "axis": "Horizontal"}])", R"(input.json: event 0: missing "value")"},
        {R"([{"at": 0, "axis": "Horizontal", "value": "1"}])",
         R"(input.json: event 0: "value" must be a number, got "1")"},
        {R"([{"at": 0, "axis": "Horizontal", "value": 1e300}])",
         R"(input.json: event 0: "value" must be a number, got 1e+300)"},
        {R"([{"at": 0, "axis": "Horizontal", "value": 1, "down": true}])",
         R"(input.json: event 0: unexpected field "down" in this "axis" event)"},
        {R"([{"at": 0, "pointer": [1]}])",
         R"(input.json: event 0: "pointer" must be [x, y] in pixels, got [1])"},
        {R"([{"at": 0, "pointer": {"x": 1, "y": 2}}])",
         R"(input.json: event 0: "pointer" must be [x, y] in pixels, got {"x":1,"y":2})"},
        {R"([{"at": 0, "touch": [0, "began"]}])",
         R"(input.json: event 0: "touch" must be an object, got [0,"began"])"},
        {R"([{"at": 0, "touch": {"phase": "began", "x": 1, "y": 2}}])",
         R"(input.json: event 0: touch: missing "index")"},
        {R"([{"at": 0, "touch": {"index": -1, "phase": "began", "x": 1, "y": 2}}])",
         R"(input.json: event 0: touch: "index" must be a whole number >= 0, got -1)"},
        {R"([{"at": 0, "touch": {"index": 0.5, "phase": "began", "x": 1, "y": 2}}])",
         R"(input.json: event 0: touch: "index" must be a whole number >= 0, got 0.5)"},
        {R"([{"at": 0, "touch": {"index": 0, "x": 1, "y": 2}}])",
         R"(input.json: event 0: touch: missing "phase")"},
        {R"([{"at": 0, "touch": {"index": 0, "phase": "begun", "x": 1, "y": 2}}])",
         R"(input.json: event 0: touch: unknown phase "begun": expected "began", "moved", "stationary", "ended" or "cancelled")"},
        {R"([{"at": 0, "touch": {"index": 0, "phase": "began", "y": 2}}])",
         R"(input.json: event 0: touch: missing "x")"},
        {R"([{"at": 0, "touch": {"index": 0, "phase": "began", "x": 1, "y": null}}])",
         R"(input.json: event 0: touch: "y" must be a number, got null)"},
        {R"([{"at": 0, "touch": {"index": 0, "phase": "began", "x": 1, "y": 2, "finger": 3}}])",
         R"(input.json: event 0: touch: unexpected field "finger")"},
        {R"([{"at": 0, "click": ""}])",
         R"(input.json: event 0: "click" must be the object path of a button, got "")"},
        {R"([{"at": 0, "quit": false}])", R"(input.json: event 0: "quit" must be true, got false)"},
        {R"([{"at": 0, "quit": true, "comment": 5}])", R"(input.json: event 0: "comment" must be a string)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, "input.json", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // No source name: the message starts at the event.
    std::string error;
    // The missing "at" is reported without the "input.json: " prefix, not with an empty name and a
    // stray colon.
    EXPECT_FALSE(InputScript::parse(R"([{"quit": true}])", "", &error));
    EXPECT_EQ(error, R"(event 0: missing "at")");
    EXPECT_FALSE(InputScript::parse("[1]", "input.json", nullptr)) << "no error string wanted: still fails";
}

TEST(InputScriptParse, BadJsonNamesTheLine) {
    struct Case {
        const char* text;
        const char* starts;
    };
    const Case cases[] = {
        {"[\n  {\"at\": 0, \"quit\": true},\n  {\"at\": 1 \"quit\": true}\n]",
         "input.json: line 3: bad JSON: "},
        {"[\n  {\"at\": 0, \"quit\": true},\n", "input.json: line 3: bad JSON: "},
        {"", "input.json: line 1: bad JSON: "},
        {"[\n\n\n{\"at\": 0, \"quit\": tru}]", "input.json: line 4: bad JSON: "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, "input.json", &error)) << c.text;
        // rfind with position 0 can only match at the start, so this is a prefix test. What
        // follows the prefix is not compared here, only required to be there by the next check.
        EXPECT_EQ(error.rfind(c.starts, 0), 0u) << error;
        EXPECT_GT(error.size(), std::string_view(c.starts).size()) << "says what is wrong";
    }
}

// Scripts that once ended the process, or were taken with bytes after their end.
TEST(InputScriptParse, HostileTextIsRefusedWithAMessage) {
    // A std::string and not a char pointer as in the other tables, because one text contains a NUL
    // and would be cut short there.
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {R"([{"at": 1e400, "quit": true}])", "input.json: bad JSON: a number out of range"},
        {std::string(R"([{"at": 0, "quit": true}])") + "\n" + '\0' + "\x01junk",
         "input.json: line 2: bad JSON: a NUL byte"},
        {"[" + std::string(100000, '[') + std::string(100000, ']') + "]",
         "input.json: line 1: bad JSON: nested more than 256 levels deep"},
        {"[{\"at\": 0, \"quit\": true, \"comment\": " + std::string(300, '[') + std::string(300, ']') + "}]",
         "input.json: line 1: bad JSON: nested more than 256 levels deep"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Only the first 40 characters go into a failure message, since one of the texts is over
        // 200000 long.
        EXPECT_FALSE(InputScript::parse(c.text, "input.json", &error)) << c.text.substr(0, 40);
        EXPECT_EQ(error, c.error);
    }
    // Here the text after the array has no NUL, and only the start of the message is compared.
    std::string error;
    EXPECT_FALSE(InputScript::parse(R"([{"at": 0, "quit": true}] junk)", "input.json", &error));
    EXPECT_EQ(error.rfind("input.json: line 1: bad JSON: ", 0), 0u) << error;
}

TEST(InputScriptParse, LoadReadsAFileAndNamesItInErrors) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    auto dir = std::filesystem::temp_directory_path() / ("si_input_script_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto good = dir / "good.json";
    auto bad = dir / "bad.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // load opens the file.
    std::ofstream(good) << R"([{"at": 1, "key": "Escape", "down": true}])";
    std::ofstream(bad) << R"([{"at": 1, "key": "Esc", "down": true}])";

    std::string error;
    auto script = InputScript::load(good, &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->events().size(), 1u);
    EXPECT_EQ(std::get<KeyEv>(script->events()[0].what).key, Key::Escape);

    // The same error string is passed to each load, and the exact comparisons show that a new
    // failure replaces the old text. The path given to load takes the place of the source name.
    EXPECT_FALSE(InputScript::load(bad, &error));
    EXPECT_EQ(error, bad.string() + R"(: event 0: unknown key "Esc")");
    EXPECT_FALSE(InputScript::load(dir / "missing.json", &error));
    EXPECT_EQ(error, (dir / "missing.json").string() + ": cannot read the file");
    std::filesystem::remove_all(dir);
}

// --- take_due ----------------------------------------------------------------------------------

std::vector<std::string> clicks(const std::vector<InputScriptEvent>& events) {
    std::vector<std::string> out;
    // std::get throws for any other kind, so this helper suits only scripts made up of clicks.
    for (const auto& e : events) out.push_back(std::get<ClickEv>(e.what).path);
    return out;
}

TEST(InputScriptTakeDue, EachEventComesOutOnceInTheFrameThatReachesItsTime) {
    auto script = parse_ok(R"([
        {"at": 0.1, "click": "b"}, {"at": 0, "click": "a"}, {"at": 0.1, "click": "c"},
        {"at": 1, "click": "d"}
    ])");
    // Frames of 1/60 s: six of them add up to a hair under 0.1, which must still deliver.
    double t = 0;
    // An event at 0 is due in the very first frame, with the clock still at 0.
    EXPECT_EQ(clicks(script.take_due(t)), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(script.take_due(t).empty()) << "not returned twice";
    // Five frames reach about 0.083, well short of 0.1, so nothing may come out yet.
    for (int frame = 1; frame <= 5; ++frame) {
        t += 1.0 / 60;
        EXPECT_TRUE(script.take_due(t).empty()) << "frame " << frame;
    }
    t += 1.0 / 60;
    // Guards the case itself: if the sum came to 0.1 or more, the next check would pass without
    // showing that a time a rounding error short still counts as reached.
    ASSERT_LT(t, 0.1) << "the sum this case relies on";
    EXPECT_EQ(clicks(script.take_due(t)), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(script.finished());
    // The allowance for rounding must stay small: 0.001 s short of the event at 1 is still too
    // early.
    EXPECT_TRUE(script.take_due(0.999).empty());
    EXPECT_TRUE(script.take_due(0.5).empty()) << "time going back returns nothing old";
    EXPECT_EQ(clicks(script.take_due(100)), (std::vector<std::string>{"d"}));
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(script.take_due(200).empty());
}

// A story run: menu clicks from the start, a level's walkthrough after that level loads, and clicks
// after the menu loads again once the level is over.
TEST(InputScriptTakeDue, ChaptersWaitForTheNextLoadOfTheirSceneAfterTheChapterBefore) {
    // An event without after_load belongs to the chapter opened before it, so "walk" goes with
    // "start". Times in a chapter count from its load: with scene 1 loaded at 10.0, "walk" is due
    // at 10.0 and "start" at 10.5.
    auto script = parse_ok(R"([
        {"at": 2, "click": "play"}, {"at": 3, "click": "level1"},
        {"at": 0.5, "click": "start", "after_load": 1}, {"at": 0, "click": "walk"},
        {"at": 1, "click": "next", "after_load": 9},
        {"at": 1, "click": "again", "after_load": 9}
    ])");
    // Chapters are ordered ahead of times. Sorted by time alone, "walk" at 0 and "start" at 0.5
    // would come before "play" at 2, and other chapters' events would stand at these two places.
    EXPECT_EQ(script.events()[2].chapter, 1);
    EXPECT_EQ(script.events()[3].chapter, 1) << "a chapter runs until the next after_load";
    script.scene_loaded(0, 0);
    script.scene_loaded(9, 1.0);  // the menu before level 1: no chapter waits for it yet
    EXPECT_EQ(clicks(script.take_due(2)), (std::vector<std::string>{"play"}));
    // The clock is far past 0 and 0.5, yet the chapter's events stay back because its scene has
    // not loaded.
    EXPECT_EQ(clicks(script.take_due(10)), (std::vector<std::string>{"level1"})) << "the walkthrough waits";
    script.scene_loaded(1, 10.0);
    EXPECT_EQ(clicks(script.take_due(10)), (std::vector<std::string>{"walk"}));
    EXPECT_EQ(clicks(script.take_due(10.5)), (std::vector<std::string>{"start"}));
    // One load starts one chapter, even though the next also waits for scene 9. "next" falls due
    // at 31, and "again" stays back although the clock reaches 100.
    script.scene_loaded(9, 30.0);
    EXPECT_EQ(clicks(script.take_due(100)), (std::vector<std::string>{"next"}))
        << "again waits for a second load of the menu";
    // A chapter still waiting for its load keeps the script unfinished.
    EXPECT_FALSE(script.finished());
    // This second load of scene 9 starts the last chapter, so "again" is due at 100 + 1 = 101 and
    // must not appear at 100.5.
    script.scene_loaded(9, 100.0);
    EXPECT_TRUE(script.take_due(100.5).empty());
    EXPECT_EQ(clicks(script.take_due(101)), (std::vector<std::string>{"again"}));
    EXPECT_TRUE(script.finished());
}

TEST(InputScriptTakeDue, ALoadOnlyBeginsTheFirstChapterStillWaiting) {
    auto script = parse_ok(R"([
        {"at": 5, "click": "late", "after_load": 2},
        {"at": 0, "click": "then", "after_load": 3}
    ])");
    // This load is not remembered for later: scene 3 has to load again once the first chapter has
    // begun.
    script.scene_loaded(3, 1.0);  // chapter 2 waits for scene 2 first
    EXPECT_TRUE(script.take_due(50).empty());
    // "late" becomes due at 2 + 5 = 7 and "then" at 4 + 0 = 4, so the later chapter's event comes
    // out first. The earlier take_due(50) does no harm, since due times are worked out from the
    // loads.
    script.scene_loaded(2, 2.0);
    script.scene_loaded(3, 4.0);
    // Both fall due by the same frame: in the order of their times, not of their chapters.
    EXPECT_EQ(clicks(script.take_due(7)), (std::vector<std::string>{"then", "late"}));
}

// --- apply -------------------------------------------------------------------------------------

InputScriptEvent event(std::string_view json) {
    // Wraps one event in an array so that it goes through the real parser. If parsing fails, the
    // expectation records it and a default event is returned, as indexing an empty list would be
    // undefined.
    auto script = parse_ok(fmt::format("[{}]", json));
    EXPECT_EQ(script.events().size(), 1u);
    return script.events().empty() ? InputScriptEvent{} : script.events()[0];
}

// The result of apply tells the caller whether Input took the event. A false is no error: it
// leaves the click or the quit for the caller to carry out.
TEST(InputScriptApply, FeedsEveryInputKindAndLeavesClickAndQuitToTheCaller) {
    Input in;
    EXPECT_TRUE(apply(event(R"({"at": 0, "key": "Return", "down": true})"), in));
    EXPECT_TRUE(apply(event(R"({"at": 0, "button": "Fire1", "down": true})"), in));
    EXPECT_TRUE(apply(event(R"({"at": 0, "button": "Crouch", "down": true})"), in));
    EXPECT_TRUE(apply(event(R"({"at": 0, "axis": "Vertical", "value": 0.5})"), in));
    EXPECT_TRUE(apply(event(R"({"at": 0, "pointer": [40, 30]})"), in));
    EXPECT_TRUE(apply(event(R"({"at": 0, "touch": {"index": 1, "phase": "began", "x": 7, "y": 8}})"), in));
    // Everything fed above is read as the state of the frame that starts here.
    in.begin_frame();
    EXPECT_TRUE(in.key_down(Key::Return));
    EXPECT_TRUE(in.pointer_down(0)) << "a script's Fire1 is the main pointer button";
    EXPECT_TRUE(in.button_down("Fire1"));
    EXPECT_TRUE(in.button_down("Crouch"));
    EXPECT_EQ(in.axis("Vertical"), 0.5f);
    EXPECT_EQ(in.pointer_position(), Vec2(40, 30));
    // Fatal, because touch(0) below needs an entry. The argument of touch is a position in the
    // list, not the finger: the script's index 1 comes back as finger_id 1 at position 0.
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).finger_id, 1);
    EXPECT_EQ(in.touch(0).position, Vec2(7, 8));

    EXPECT_TRUE(apply(event(R"({"at": 0, "button": "Fire1", "down": false})"), in));
    EXPECT_FALSE(apply(event(R"({"at": 0, "click": "Canvas/Btn_Start"})"), in));
    EXPECT_FALSE(apply(event(R"({"at": 0, "quit": true})"), in));
    // A second frame separates what has just changed from what is still held. The button's release
    // shows up as pointer_up, while Return, pressed in the frame before and never released, no
    // longer counts as a new key press.
    in.begin_frame();
    EXPECT_TRUE(in.pointer_up(0));
    EXPECT_FALSE(in.any_key_down());
    // The touch that began earlier has not ended, and it holds Fire1 down by itself even after the
    // scripted release of the button.
    EXPECT_TRUE(in.button("Fire1")) << "the finger is still down";
}

}  // namespace
}  // namespace si
