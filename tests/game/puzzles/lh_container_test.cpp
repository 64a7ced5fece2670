// The lock container: captions and hints, taps, opening its puzzle from a template, the unlock
// and failure messages; and the lock trigger that fades into it.

#include "game/puzzles/lh_container.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/ui/gui.h"
#include "game/puzzles/lh_inventory.h"
#include "game/puzzles/lock_pick.h"
#include "game/puzzles/open_lock_trigger.h"
#include "puzzle_fixture.h"

namespace game::test {
namespace {

using si::TouchPhase;

// Drives a door's lock container through its methods and through touches, then reads the drawn
// captions, the log, the trace and the spy's message counts. Being in range is a flag on the
// container, set by ManualActivate or by a collider with the activator's tag; while it is set the
// captions are drawn and a short tap activates. Activation sends the open messages, creates the
// puzzle or refuses. The last test puts a trigger in front, which fades first and activates the
// door after a delay. Extra fields follow a closed list, so they must begin with a comma.
std::string door(const std::string& fields) {
    return R"([{"name": "Door", "components": [{"type": "LHContainer",
       "activateFunctions": [{"Reciever": "Spy", "FunctionName": "Opened"}, {"Reciever": null, "FunctionName": "Opened"}],
       "failFunctions": [{"reciever": "Spy", "functionName": "Alarm"}, {"reciever": "Spy", "functionName": ""}])" +
           fields + "}]}]";
}
const char* kWithLockPick = R"(, "lockObj": "templates/puzzles/lock_pick.json")";

std::vector<std::string> gui_texts() {
    std::vector<std::string> out;
    for (auto& c : si::Gui::current().draw_commands()) out.push_back(c.text);
    return out;
}

TEST(LHContainer, CaptionsAndHintsWhileThePlayerIsInRange) {
    struct Case {
        const char* name;
        std::string fields;
        std::string inventory;
        std::vector<std::string> shown;
    } cases[] = {
        {"locked, with the tool",
         kWithLockPick,
         R"([{"tool": "Bobbypin", "count": 1}])",
         {"Locked Door", "Press Fire1 to unlock"}},
        {"locked, without the tool",
         kWithLockPick,
         R"([{"tool": "Bobbypin", "count": 0}])",
         {"Locked Door", "You don't have Bobbypin"}},
        {"locked, no tool needed", "", "[]", {"Locked Door"}},
        {"unlocked with a template",
         std::string(kWithLockPick) + R"(, "locked": false)",
         "[]",
         {"Open Door", "Press Fire1 to open"}},
        {"unlocked without a template", R"(, "locked": false)", "[]", {"Open Door"}},
        {"no button name, no hint",
         std::string(kWithLockPick) + R"(, "activateButton": "")",
         "[]",
         {"Locked Door"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleRun r(door(c.fields), c.inventory);
        r.frames(1);
        // Nothing is drawn until the container knows of a player in range. ManualActivate sets
        // that without a collider, and the captions come with the next frame.
        EXPECT_TRUE(gui_texts().empty());
        r.get<LHContainer>("Door").ManualActivate();
        r.frames(1);
        EXPECT_EQ(gui_texts(), c.shown);
    }
}

TEST(LHContainer, TheCaptionBoxesSitInTheMiddleWithTheHintBelow) {
    PuzzleRun r(door(kWithLockPick));
    r.frames(1);
    r.get<LHContainer>("Door").ManualActivate();
    r.frames(1);
    auto& cmds = si::Gui::current().draw_commands();
    ASSERT_EQ(cmds.size(), 2u);
    // The screen is 1280 by 720 with its centre at (640, 360). The caption box is 300 by 100
    // around it, so its top is 310 and its bottom 410, which is exactly where the hint box begins.
    EXPECT_EQ(cmds[0].rect, (si::Rect{640 - 150, 360 - 50, 300, 100}));
    EXPECT_EQ(cmds[1].rect, (si::Rect{640 - 150, 360 + 50, 300, 100}));
}

TEST(LHContainer, AShortTapOpensThePuzzleFromItsTemplateAndHandsItOver) {
    // Two entries for the tool: the later one's index is used.
    PuzzleRun r(
        door(kWithLockPick),
        R"([{"tool": "Bobbypin", "count": 2}, {"tool": "Rope", "count": 1}, {"tool": "Bobbypin", "count": 4}])");
    r.frames(1);
    auto& c = r.get<LHContainer>("Door");
    EXPECT_EQ(c.requiredTool, "Bobbypin");
    EXPECT_EQ(c.lock_kind(), LockKind::LockPick);
    c.ManualActivate();
    // A press of 0.3 s or longer does nothing.
    r.touch(TouchPhase::Began, {10, 10});
    // 18 frames of 1/60 s are exactly 0.3 s, the shortest press that no longer counts as a tap.
    r.frames(18);
    r.touch(TouchPhase::Ended, {10, 10});
    r.frames(1);
    EXPECT_EQ(r.find_or_null("LockPick(Clone)"), nullptr);
    r.tap({10, 10});
    si::SceneObject* lock = r.find_or_null("LockPick(Clone)");
    ASSERT_NE(lock, nullptr);
    auto* puzzle = lock->get_component<LHLock>();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->lockParent.get(), &r.find("Door"));
    EXPECT_EQ(puzzle->activator.get(), &r.find("Player"));
    // Index 2 is the third entry, with count 4, and the same 4 shows below as the pins left. Using
    // the first entry would give index 0 and 2 pins.
    EXPECT_EQ(LHLock::requiredToolIndex(), 2);
    EXPECT_FALSE(c.enabled());
    EXPECT_FALSE(c.activatorDetected);  // the captions stay hidden after the puzzle, until re-entry
    EXPECT_EQ(lock->transform().position(), si::Vec3(0.0f));
    r.frames(2);
    EXPECT_EQ(puzzle->Txt_PinLeft->text(), "Bobbypins Left: 4");
    EXPECT_EQ(puzzle->Txt_PinHealth->text(), "Bobbypin Health: 100");
    EXPECT_EQ(r.puzzle_events("puzzle created", "Door"), 1);
}

TEST(LHContainer, ALockedContainerThatCannotOpenSaysWhyAndPlaysTheLockedSound) {
    struct Case {
        const char* name;
        std::string fields;
        std::string inventory;
        bool player_active;
        // A null line means the refusal is silent: no log text is looked for and no sound may
        // play.
        const char* line;
        bool detected_after;
    } cases[] = {
        {"no template", "", "[]", true, "This container can't be unlocked", true},
        {"no tool", kWithLockPick, R"([{"tool": "Rope", "count": 1}])", true, "You don't have any Bobbypin",
         true},
        {"an inactive player", kWithLockPick, R"([{"tool": "Bobbypin", "count": 1}])", false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleRun r(door(c.fields + R"(, "soundLocked": "tone:100hz:0.2s")"), c.inventory);
        // Not played on awake, so a playing source means that Activate started the locked sound.
        // It is checked without running a frame, well within its 0.2 s.
        r.find("Door").add_component<si::AudioSource>().play_on_awake = false;
        r.frames(1);
        auto& con = r.get<LHContainer>("Door");
        con.ManualActivate();
        // The player is switched off after being noticed, so Activate has to look at it again.
        // Finding it inactive clears the range flag even though the tool is there.
        r.find("Player").set_active(c.player_active);
        con.Activate();
        EXPECT_EQ(r.find_or_null("LockPick(Clone)"), nullptr);
        if (c.line) {
            EXPECT_TRUE(r.log->contains(c.line));
        }
        EXPECT_EQ(r.get<si::AudioSource>("Door").is_playing(), c.line != nullptr);
        EXPECT_EQ(con.activatorDetected, c.detected_after);
        EXPECT_EQ(r.get<MessageSpy>("Spy").opened, 0);
    }
}

TEST(LHContainer, UnlockedItSendsItsMessagesAtEveryActivationAndFailureSendsOnlyNamedOnes) {
    PuzzleRun r(door(R"(, "locked": false)"));
    r.frames(1);
    auto& c = r.get<LHContainer>("Door");
    c.Activate();
    c.Activate();
    EXPECT_EQ(r.get<MessageSpy>("Spy").opened, 2);
    c.FailActivate();
    EXPECT_EQ(r.get<MessageSpy>("Spy").alarms, 1);
    // Two activations give two events, not four: the entry with a null receiver sends nothing and
    // is not traced.
    EXPECT_EQ(r.puzzle_events("message", "Door"), 2);
    EXPECT_EQ(r.puzzle_events("fail message", "Door"), 1);
}

TEST(LHContainer, EnteringAndLeavingItsVolumeShowsAndHidesTheCaptions) {
    PuzzleRun r(door(kWithLockPick));
    r.frames(1);
    auto& c = r.get<LHContainer>("Door");
    auto& other = r.find("Wall").add_component<si::BoxCollider>();
    r.find("Wall").set_tag("Enemy");
    c.on_trigger_enter(other);
    EXPECT_FALSE(c.activatorDetected);
    // The same collider is let in once its tag fits, so the tag decides and not which object it
    // is.
    r.find("Wall").set_tag("Player");  // the tag of the activator
    c.on_trigger_enter(other);
    EXPECT_TRUE(c.activatorDetected);
    c.on_trigger_leave(other);
    EXPECT_FALSE(c.activatorDetected);
}

std::string trigger_level() {
    return R"([
      {"name": "Door", "components": [{"type": "LHContainer", "locked": false,
         "activateFunctions": [{"Reciever": "Spy", "FunctionName": "Opened"}]}]},
      {"name": "Lamp", "active": false},
      {"name": "LockTrigger", "position": [50, 0, 0], "components": [{"type": "BoxCollider", "is_trigger": true},
         {"type": "Open_Lock_Trigger", "ObjectsToActivate": ["Lamp"], "ObjectsToDeactivate": ["Wall"], "DoorObj": "Door"}]}
    ])";
}

TEST(Open_Lock_Trigger, ThePlayerFadesIntoTheLockWhichIsActivatedOnceAfterTwoSeconds) {
    PuzzleRun r(trigger_level());
    r.frames(1);
    auto& trig = r.get<Open_Lock_Trigger>("LockTrigger");
    auto& visitor = r.find("Gate").add_component<si::BoxCollider>();
    r.find("Gate").set_tag("Enemy");
    trig.on_trigger_enter(visitor);
    r.seconds(3);
    EXPECT_EQ(r.get<MessageSpy>("Spy").opened, 0);
    EXPECT_EQ(r.count("fade", {{"path", "Canvas/Fader"}}), 0);

    r.find("Gate").set_tag("Player");
    trig.on_trigger_enter(visitor);
    r.seconds(1);
    trig.on_trigger_enter(visitor);  // a second entry: a second fade, the door still once
    // Now 1.9 s after the first entry but 0.9 s after the second. The door opens between here and
    // 2.1 s, which shows that the second entry did not restart the delay.
    r.seconds(0.9);
    EXPECT_EQ(r.get<MessageSpy>("Spy").opened, 0);
    r.seconds(0.2);
    EXPECT_EQ(r.get<MessageSpy>("Spy").opened, 1);
    // The trigger object is gone from here on, so trig must not be used any more.
    EXPECT_EQ(r.find_or_null("LockTrigger"), nullptr);
    EXPECT_TRUE(r.find("Lamp").active_self());
    EXPECT_FALSE(r.find("Wall").active_self());
    // Runs past the moment 2 s after the second entry, which must not open the door again.
    r.seconds(3);
    EXPECT_EQ(r.get<MessageSpy>("Spy").opened, 1);
    // Only fades towards 1 are counted: one for each of the player's two entries.
    EXPECT_EQ(r.count("fade", {{"path", "Canvas/Fader"}, {"to", 1.0}}), 2);
}

}  // namespace
}  // namespace game::test
