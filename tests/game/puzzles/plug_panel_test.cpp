// The plug panel: lifting and plugging by taps, any correct slot, the moves and the last one, the
// single crossing flag, the P key, and the real panel template solved in three moves.

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "game/puzzles/lh_container.h"
#include "game/puzzles/lh_panel_lock.h"
#include "game/puzzles/lh_panel_wire.h"
#include "puzzle_fixture.h"

namespace game::test {
namespace {

using si::TouchPhase;

// One slot as JSON, with a collider of its own. A correct slot gets a CorrectSlot child with the
// renderer whose colour the tests read, and a plug brings its wire along as a child. The children
// are collected apart from the slot so that a comma goes in only when there are both.
std::string slot(const char* name, float x, bool correct, bool with_plug) {
    std::string s =
        std::string(R"({"name": ")") + name + R"(", "tag": "LHslot", "position": [)" + std::to_string(x) +
        R"(, 50.5, 0], "components": [{"type": "BoxCollider", "size": [0.4, 0.4, 0.1]}], "children": [)";
    std::string children;
    if (correct)
        children +=
            R"({"name": "CorrectSlot", "position": [0, -0.3, 0], "components": [{"type": "MeshRenderer"}]})";
    if (with_plug) {
        if (!children.empty()) children += ", ";
        children +=
            R"({"name": "Plug", "position": [0, 0, 0.05], "children": [{"name": "Wire", "tag": "LHpanelWire",
          "layer": "Ignore Raycast", "components": [{"type": "LineRenderer"},
          {"type": "BoxCollider", "is_trigger": true, "size": [0.03, 0.03, 1]},
          {"type": "PhysicsBody", "is_kinematic": true}, {"type": "LHPanelWire"}]}]})";
    }
    return s + children + "]}";
}

// One plug in a plain slot S1 between two correct slots S0 and S2, and a plain slot S3.
std::string small_panel(int moves) {
    // The slots stand one unit apart at z 0, and the camera at z 3 is turned half round to face
    // them, so each slot has a screen point that can be tapped. S1 alone starts with a plug, and
    // the panel's plugs entry ties that plug to End, below the slots.
    return "[" + slot("S0", -1, true, false) + ", " + slot("S1", 0, false, true) + ", " +
           slot("S2", 1, true, false) + ", " + slot("S3", 2, false, false) + R"(,
      {"name": "End", "position": [0, 49, 0], "children": [{"name": "Wire"}]},
      {"name": "Cam", "position": [0, 50, 3], "rotation": [0, 180, 0], "components": [{"type": "Camera"}]},
      {"name": "Panel", "components": [{"type": "LHPanelLock", "cameraObject": "Cam", "movesLeft": )" +
           std::to_string(moves) + R"(, "plugs": [{"connectsFrom": "S1/Plug", "connectsTo": "End"}],
         "colorSlotCorrect": "#00FF00", "colorSlotWrong": "#FF0000"}]},
      {"name": "Door", "components": [{"type": "LHContainer",
         "activateFunctions": [{"Reciever": "Spy", "FunctionName": "Opened"}],
         "failFunctions": [{"reciever": "Spy", "functionName": "Alarm"}]}]}
    ])";
}

// Runs a panel from either scene. The paths are kept because the small panel and the real template
// hold the camera in different places, and the helpers look their objects up again on each call.
struct PanelRun : PuzzleRun {
    std::string panel_path, camera_path;
    PanelRun(const std::string& objects, std::string panel, std::string camera)
        : PuzzleRun(objects, "[]"), panel_path(std::move(panel)), camera_path(std::move(camera)) {
        // The constructor's parameter named panel hides the method, hence this->. The panel gets
        // its door and its player here, before the first frames run.
        auto& p = this->panel();
        p.lockParent.reset(&find("Door"));
        p.activator.reset(&find("Player"));
        frames(2);
    }
    explicit PanelRun(int moves) : PanelRun(small_panel(moves), "Panel", "Cam") {}
    LHPanelLock& panel() { return get<LHPanelLock>(panel_path); }
    // Gives null once the panel object has been removed, which is how the tests see that the panel
    // has gone away.
    LHPanelLock* panel_or_null() {
        auto* o = find_or_null(panel_path);
        return o ? o->get_component<LHPanelLock>() : nullptr;
    }
    si::Vec2 screen(const std::string& path) {
        auto& cam = get<si::Camera>(camera_path);
        si::Vec3 p = cam.world_to_screen_point(find(path).transform().position());
        return {p.x, p.y};
    }
    // A tap on a slot, then time for the plug to move.
    void tap_slot(const std::string& path, double settle = 0.8) {
        // The tap itself takes two frames; the default 0.8 s adds 48 more.
        tap(screen(path));
        seconds(settle);
    }
    MessageSpy& spy() { return get<MessageSpy>("Spy"); }
};

TEST(PlugPanel, AnyPlugInAnySlotMarkedCorrectWithNoCrossingSolvesIt) {
    for (const char* target : {"S0", "S2"}) {
        SCOPED_TRACE(target);
        PanelRun r(5);
        EXPECT_FALSE(r.panel().success);
        r.tap_slot("S1");
        EXPECT_NE(r.panel().currentPlug.get(), nullptr);
        EXPECT_EQ(r.panel().currentPlug->parent(), nullptr);  // carried: no parent
        r.tap_slot(target);
        EXPECT_EQ(r.find(std::string(target) + "/Plug").parent(), &r.find(target));
        EXPECT_TRUE(r.panel().success);
        // Lifting is free and plugging into another slot costs one move, so 5 becomes 4.
        EXPECT_EQ(r.panel().movesLeft, 4);
        EXPECT_EQ(r.get<si::Renderer>(std::string(target) + "/CorrectSlot").material().color(),
                  (si::Color{0, 1, 0, 1}));
        // The door opens first and the panel stays for a while: it is still there 1.6 s after the
        // settling time and gone after another 2.1 s.
        r.seconds(1.6);
        EXPECT_EQ(r.spy().opened, 1);
        EXPECT_FALSE(r.get<LHContainer>("Door").locked);
        EXPECT_TRUE(r.level().GameOver);
        EXPECT_NE(r.panel_or_null(), nullptr);
        r.seconds(2.1);
        EXPECT_EQ(r.panel_or_null(), nullptr);
        EXPECT_TRUE(r.get<LHContainer>("Door").enabled());
    }
}

// With a single move, the plain slot S3 loses and the correct slot S2 wins, so reaching 0 moves
// must not count as a failure when that same move solves the panel.
TEST(PlugPanel, TheLastMoveFailsAnUnsolvedPanelAndWinsASolvedOne) {
    {
        PanelRun r(1);
        r.tap_slot("S1");
        r.tap_slot("S3");
        EXPECT_EQ(r.panel().movesLeft, 0);
        EXPECT_TRUE(r.panel().failure);
        r.seconds(1.1);
        EXPECT_EQ(r.spy().alarms, 1);
        EXPECT_TRUE(r.level().GameOver);
        EXPECT_EQ(r.puzzle_events("failed", "Panel"), 1);
    }
    {
        PanelRun r(1);
        r.tap_slot("S1");
        r.tap_slot("S2");
        EXPECT_EQ(r.panel().movesLeft, 0);
        EXPECT_TRUE(r.panel().success);
        EXPECT_FALSE(r.panel().failure);
    }
}

// A failed panel gives the level its cause before the failure, so the failed panel says why; a
// panel without one leaves the cause that was there.
TEST(PlugPanel, AFailedPanelWritesItsCauseBeforeFailingTheLevel) {
    struct Case {
        const char* cause;
        const char* shown;
    };
    // The empty cause is the special case: the text "before", written to the level ahead of the
    // failure, has to survive it.
    for (const Case& c :
         {Case{"Sparks from crossed wires", "Sparks from crossed wires"}, Case{"", "before"}}) {
        SCOPED_TRACE(c.cause);
        PanelRun r(1);
        r.level().LevelFailed_Cause = "before";
        r.panel().failCause = c.cause;
        r.tap_slot("S1");
        r.tap_slot("S3");
        ASSERT_TRUE(r.panel().failure);
        r.seconds(1.1);
        EXPECT_EQ(r.level().LevelFailed_Cause, c.shown);
        r.seconds(2.5);
        EXPECT_TRUE(r.find("Canvas/Level_Fail").active_self());
        EXPECT_EQ(r.get<si::Text>("Canvas/Level_Fail/Cause").text(), c.shown);
    }
}

// The level sets the cause on the container it places; the panel it opens from the shared
// template takes it.
TEST(PlugPanel, TheContainerHandsItsFailCauseToThePanelItOpens) {
    PuzzleRun r(R"([{"name": "Door", "components": [{"type": "LHContainer",
        "lockObj": "templates/puzzles/plug_panel.json", "failCause": "The guard came back"}]}])",
                "[]");
    r.frames(1);
    r.get<LHContainer>("Door").ManualActivate();
    r.tap({10, 10});
    si::SceneObject* panel = r.find_or_null("PlugPanel(Clone)");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->get_component<LHPanelLock>()->failCause, "The guard came back");
}

TEST(PlugPanel, PuttingAPlugBackWhereItCameFromCostsNoMove) {
    PanelRun r(3);
    r.tap_slot("S1");
    r.tap_slot("S1");
    EXPECT_EQ(r.panel().movesLeft, 3);
    EXPECT_EQ(r.find("S1/Plug").parent(), &r.find("S1"));
    // The lift and the put-back together write one event although movesLeft stays at 3, so the
    // number of these events is not the number of moves charged.
    EXPECT_EQ(r.puzzle_events("plug moved", "Panel"), 1);
}

TEST(PlugPanel, OnlyTheFirstTouchInTheFrameItBeginsCounts) {
    PanelRun r(3);
    // A finger that came down elsewhere and slides onto the slot does not lift the plug...
    r.touch(TouchPhase::Began, {5, 5});
    r.frames(1);
    // Finger 0 began at (5, 5), so its arrival on the slot is a Moved and not a Began. It stays
    // down for the next step, which makes finger 1 the second touch.
    r.touch(TouchPhase::Moved, r.screen("S1"));
    r.frames(3);
    // ...nor does a second finger that begins on it.
    r.touch(TouchPhase::Began, r.screen("S1"), 1);
    r.frames(2);
    EXPECT_EQ(r.panel().currentPlug.get(), nullptr);
    r.touch(TouchPhase::Ended, {5, 5}, 0);
    r.touch(TouchPhase::Ended, {5, 5}, 1);
    r.frames(2);
    // The mouse acts on its press when no finger is down.
    r.input().pointer_position(r.screen("S1"));
    r.frames(1);
    r.input().pointer_button(0, true);
    r.frames(1);
    EXPECT_NE(r.panel().currentPlug.get(), nullptr);
}

TEST(PlugPanel, KeyPStartsTheUnlockWithoutSolvingAndTheHandsStayFree) {
    PanelRun r(3);
    r.input().key_event(si::Key::P, true);
    r.frames(1);
    r.input().key_event(si::Key::P, false);
    EXPECT_EQ(r.puzzle_events("opened", "Panel"), 1);
    EXPECT_FALSE(r.panel().success);
    // The unlock is already running here and taps are still taken: the plug comes off its slot
    // without stopping the opening or causing a second message.
    r.tap_slot("S1");
    EXPECT_NE(r.panel().currentPlug.get(), nullptr);
    r.seconds(3.6);
    EXPECT_EQ(r.panel_or_null(), nullptr);
    EXPECT_EQ(r.spy().opened, 1);
}

TEST(PlugPanelWire, TheCrossingFlagIsOneBoolSoOneOfTwoLeavingClearsIt) {
    // W has no collider, so physics reports nothing for it and the flag changes through the direct
    // calls below. C differs from A and B in its tag.
    PuzzleRun r(R"([{"name": "W", "components": [{"type": "LHPanelWire"}]},
                    {"name": "A", "tag": "LHpanelWire", "position": [40, 0, 0], "components": [{"type": "BoxCollider"}]},
                    {"name": "B", "tag": "LHpanelWire", "position": [45, 0, 0], "components": [{"type": "BoxCollider"}]},
                    {"name": "C", "tag": "Untagged", "position": [50, 0, 0], "components": [{"type": "BoxCollider"}]}])",
                "[]");
    r.frames(1);
    auto& w = r.get<LHPanelWire>("W");
    auto& a = r.get<si::BoxCollider>("A");
    auto& b = r.get<si::BoxCollider>("B");
    auto& c = r.get<si::BoxCollider>("C");
    struct Step {
        const char* what;
        si::Collider* other;
        bool enter;
        bool crossing;
    } steps[] = {{"A enters", &a, true, true},
                 {"B enters", &b, true, true},
                 {"A leaves", &a, false, false},
                 {"untagged enters", &c, true, false},
                 {"B leaves", &b, false, false}};
    // The steps share one wire and must run in this order. After A leaves, B is still inside, yet
    // the flag is false, because a leave clears it without counting; the untagged C does not set
    // it again.
    for (const Step& s : steps) {
        if (s.enter)
            w.on_trigger_enter(*s.other);
        else
            w.on_trigger_leave(*s.other);
        EXPECT_EQ(w.isIntersecting, s.crossing) << s.what;
    }
}

TEST(PlugPanel, TheRealPanelStartsCrossedAndThreeMovesSolveIt) {
    PanelRun r(R"([{"name": "Panel", "template": "templates/puzzles/plug_panel.json"},
                   {"name": "Door", "components": [{"type": "LHContainer",
                      "activateFunctions": [{"Reciever": "Spy", "FunctionName": "Opened"}]}]}])",
               "Panel", "Panel/Stage/Camera");
    // The crossing flags are set by trigger messages, so physics gets a few frames to report the
    // overlaps the panel starts with.
    r.frames(3);
    // Finds the wire through the slot its plug sits in now, so the argument must be a slot that
    // holds a plug at that moment; for an empty one find() throws.
    auto crossing = [&](const char* slot) {
        return r.find(std::string("Panel/Stage/") + slot + "/Plug/Wire")
            .get_component<LHPanelWire>()
            ->isIntersecting;
    };
    EXPECT_TRUE(crossing("Slot4"));  // plug A's wire crosses both others
    EXPECT_TRUE(crossing("Slot0"));
    // Two taps make a move: 2 to 3, 0 to 2, then 4 to 1. Slot2 is emptied first so that the plug
    // from Slot0 can go there, and after two moves the panel is still unsolved.
    r.tap_slot("Panel/Stage/Slot2");
    r.tap_slot("Panel/Stage/Slot3");
    r.tap_slot("Panel/Stage/Slot0");
    r.tap_slot("Panel/Stage/Slot2");
    EXPECT_FALSE(r.panel().success);
    r.tap_slot("Panel/Stage/Slot4");
    r.tap_slot("Panel/Stage/Slot1");
    EXPECT_FALSE(crossing("Slot1"));
    EXPECT_TRUE(r.panel().success);
    // Three moves spent and three left, so the template starts with six.
    EXPECT_EQ(r.panel().movesLeft, 3);
    r.seconds(1.6);
    EXPECT_EQ(r.spy().opened, 1);
}

}  // namespace
}  // namespace game::test
