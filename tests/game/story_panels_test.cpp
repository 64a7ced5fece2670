// The four typewriter panels, stepped at 60 frames a second: frame n is n/60 s after the panel was
// enabled, so 0.05 s is 3 frames, 0.75 s is 45 and 1 s is 60.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/ui_controller.h"
#include "game/story/cut_scene_story.h"
#include "game/story/in_game_instructions.h"
#include "game/story/instructions.h"
#include "game/story/start_screen.h"
#include "game/story/story_types.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game {
namespace {

using si::test::run_frames;

// A world with the level state: a GameManager and a HUD that stay inactive (their own hooks need
// a whole level), the HUD's task label, and a panel object that is inactive until a test enables it.
struct Stage {
    // Declared first because the initialisers below create their objects in it, and members are
    // initialised in declaration order.
    si::World w;
    si::SceneObject& level = inactive("Level");
    GameManager& gm = level.add_component<GameManager>();
    UIController& uc = level.add_component<UIController>();
    si::Text& task = w.create_object("Task").add_component<si::Text>();
    si::SceneObject& panel = inactive("Panel");
    si::Text& label = w.create_object("Label").add_component<si::Text>();

    Stage() {
        uc.GM.reset(&gm);
        uc.Txt_Task.reset(&task);
        // The shared level state needs its own link to the HUD. InGameStage gives its panel no UC,
        // yet its test expects the level instructions in the task label.
        GameManager::shared().UC.reset(&uc);
    }
    // Deactivates the object before the caller adds components, so a component's enabling work
    // waits until a test switches the object on with its fields filled in.
    si::SceneObject& inactive(const char* name) {
        auto& o = w.create_object(name);
        o.set_active(false);
        return o;
    }
    si::SceneObject& object(const char* name, bool active) {
        auto& o = w.create_object(name);
        o.set_active(active);
        return o;
    }
    // Costs one frame, which callers have to count: 29 frames followed by this call end at frame
    // 30. The key is released after the step, so a later call is a new press.
    void press_return() {
        w.input().key_event(si::Key::Return, true);
        w.step(si::test::kFrame);
        w.input().key_event(si::Key::Return, false);
    }
};

// One entry of a typing timeline. The defaulted comparison lets a whole timeline be checked with a
// single EXPECT_EQ, and the stream operator makes a mismatch readable.
struct Shown {
    int frame;
    std::string text;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << s.frame << ":\"" << s.text << '"';
}

// Steps `frames` frames and notes every text the label shows, with the frame it first shows in
// (frame `from` is the state before stepping).
std::vector<Shown> watch(si::World& w, const si::Text& label, int frames, int from = 0) {
    // The starting text is always entered, so seen.back() is valid from the first step on.
    std::vector<Shown> seen{{from, label.text()}};
    // `from` only shifts the numbering. The caller must already have stepped that many frames, or
    // the noted frames will not match the panel's time.
    for (int f = from + 1; f <= from + frames; ++f) {
        w.step(si::test::kFrame);
        // Compares with the last noted text, so a text that stands for several frames gives one
        // entry, at its first frame.
        if (label.text() != seen.back().text) seen.push_back({f, label.text()});
    }
    return seen;
}

// The first frame (counting from `from`) at which pred holds, or -1 within `limit` frames.
int frame_when(si::World& w, const std::function<bool()>& pred, int limit, int from = 0) {
    for (int f = from; f <= from + limit; ++f) {
        // Tested before stepping, so a condition that already holds returns `from` without moving
        // the world.
        if (pred()) return f;
        w.step(si::test::kFrame);
    }
    return -1;
}

// ----- Instructions -----

struct InstructionsStage : Stage {
    Instructions& ins = panel.add_component<Instructions>();
    si::SceneObject& next = w.create_object("Next");
    si::Button& button = next.add_component<si::Button>();
    // Starts active so that a test can see the panel switch it off on enabling and on again at the
    // end.
    si::SceneObject& shown_after = object("ShownAfter", true);
    si::SceneObject& hidden_after = object("HiddenAfter", true);

    explicit InstructionsStage(std::vector<std::string> pages) {
        // The pages go to the GameManager, not to the panel. The panel reaches them through UC and
        // its GM link, so both must be set before enabling.
        gm.Story = std::move(pages);
        ins.UC.reset(&uc);
        ins.txt.reset(&label);
        ins.NextBtn.reset(&next);
        button.on_click.push_back({si::ObjectRef(&panel), "Btn_Next", {}});  // as the level data binds it
        ins.ObjectToActivate = {si::ObjectRef(&shown_after), {}};            // empty entries are skipped
        ins.ObjectToDeActivate = {{}, si::ObjectRef(&hidden_after)};
    }
};

TEST(StoryInstructions, AThreeCharacterPageShowsAtOnceAndFreesTheNextButtonAt015s) {
    InstructionsStage s({"abc", "de"});
    s.ins.Story = {"not", "these"};  // replaced by the level's own pages
    s.panel.set_active(true);
    EXPECT_FALSE(s.shown_after.active_self());  // held back while the panel runs
    EXPECT_FALSE(s.button.interactable);
    int interactable_at = -1;
    std::vector<Shown> seen{{0, s.label.text()}};
    // Steps by hand instead of calling watch, because the button's state has to be noted in the
    // same frames as the text.
    for (int f = 1; f <= 20; ++f) {
        s.w.step(si::test::kFrame);
        if (s.label.text() != seen.back().text) seen.push_back({f, s.label.text()});
        if (s.button.interactable && interactable_at < 0) interactable_at = f;
    }
    // The first character needs no wait and the others follow every 3 frames. The last one is also
    // followed by a 3-frame wait, so the button comes free at 6 + 3 = 9.
    EXPECT_EQ(seen, (std::vector<Shown>{{0, "a"}, {3, "ab"}, {6, "abc"}}));
    EXPECT_EQ(interactable_at, 9);

    // Next starts the second page on a cleared label.
    ASSERT_TRUE(s.button.click());
    EXPECT_EQ(s.label.text(), "d");
    EXPECT_FALSE(s.button.interactable);
    // The index moves on when a page starts, not when it ends, so it is already 2 while the second
    // page is being typed.
    EXPECT_EQ(s.ins.CurrentIndex, 2);
}

TEST(StoryInstructions, ACharacterOutsideTheBasicPlaneTakesTwoStepsAndShowsWhole) {
    InstructionsStage s({"a\U0001F600"});
    s.panel.set_active(true);
    // The emoji is two 16-bit units. Its first half falls due at frame 3 and changes nothing on
    // the label; the second half at frame 6 completes it.
    EXPECT_EQ(watch(s.w, s.label, 12), (std::vector<Shown>{{0, "a"}, {6, "a\U0001F600"}}));
    // Three units: finished at 0.15 s like any three-character page.
    EXPECT_TRUE(s.button.interactable);
}

TEST(StoryInstructions, ReturnMidPageStartsTheNextAndAfterTheLastEndsThePanel) {
    InstructionsStage s({"long page", "xy"});
    s.panel.set_active(true);
    // Four frames give "l" at 0 and "o" at 3, leaving most of the page untyped when Return
    // arrives.
    run_frames(s.w, 4);
    EXPECT_EQ(s.label.text(), "lo");
    s.press_return();  // held back by nothing, not even a non-interactable Next button
    EXPECT_EQ(s.label.text(), "x");
    // Exactly one more character after 3 frames also shows that the first page's typing has
    // stopped; otherwise its letters would mix in.
    run_frames(s.w, 3);
    EXPECT_EQ(s.label.text(), "xy");
    EXPECT_TRUE(s.shown_after.active_self() == false && s.hidden_after.active_self());

    // No page is left, so this press runs the end actions: the two lists are switched and the
    // panel hides itself. Without WinTrigger the level is not completed.
    s.press_return();
    EXPECT_TRUE(s.shown_after.active_self());
    EXPECT_FALSE(s.hidden_after.active_self());
    EXPECT_FALSE(s.panel.active_self());
    EXPECT_FALSE(GameManager::shared().Level_Complete);
    EXPECT_EQ(s.label.text(), "xy");

    // Enabled again after its last page it goes straight to its end actions.
    s.shown_after.set_active(false);
    s.panel.set_active(true);
    EXPECT_FALSE(s.panel.active_self());
    EXPECT_TRUE(s.shown_after.active_self());
}

TEST(StoryInstructions, WithWinTriggerEveryNextAfterTheLastPageCompletesTheLevelAndThePanelStays) {
    InstructionsStage s({"ab"});
    s.ins.WinTrigger = true;
    s.ins.Current_Task = "Reach the hut";
    s.panel.set_active(true);
    EXPECT_EQ(s.task.text(), "Reach the hut");  // written by the call made on enabling, too
    // "ab" is finished at frame 6, so after 10 frames the button can be clicked.
    run_frames(s.w, 10);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        // The flag and the task text are spoiled before each press, so the checks below hold only
        // if that very press writes them again.
        GameManager::shared().Level_Complete = false;
        s.task.set_text("something else");
        ASSERT_TRUE(s.button.click());
        EXPECT_TRUE(GameManager::shared().Level_Complete);
        EXPECT_EQ(s.task.text(), "Reach the hut");
        EXPECT_TRUE(s.panel.active_self());
        EXPECT_TRUE(s.button.interactable);
        EXPECT_EQ(s.label.text(), "ab");
        EXPECT_FALSE(s.shown_after.active_self());  // the lists are not switched
        EXPECT_TRUE(s.hidden_after.active_self());
    }
}

TEST(StoryInstructions, DeactivatingThePanelEndsItsPageAndEnablingGoesOnWithTheNextPage) {
    InstructionsStage s({"abcd", "ef"});
    s.panel.set_active(true);
    run_frames(s.w, 3);
    s.panel.set_active(false);
    // Long enough to finish "abcd", whose last letter was due at frame 9, if typing went on while
    // the panel was inactive.
    run_frames(s.w, 20);
    EXPECT_EQ(s.label.text(), "ab");
    // Since the index moved on when "abcd" started, its untyped rest is lost and "ef" begins on a
    // cleared label.
    s.panel.set_active(true);
    EXPECT_EQ(s.label.text(), "e");
}

TEST(StoryInstructions, MissingReferencesAreNamedAndThePagesStillRun) {
    InstructionsStage s({"a", "b"});
    // Without UC the panel cannot reach the level's pages "a" and "b", so it keeps its own Story,
    // which is set below.
    s.ins.UC.reset();
    s.ins.NextBtn.reset();
    s.ins.Story = {"own"};
    si::LogCapture log;
    s.panel.set_active(true);
    EXPECT_TRUE(log.contains("Instructions on \"Panel\": UC is not set"));
    EXPECT_TRUE(log.contains("Instructions on \"Panel\": NextBtn is not set"));
    run_frames(s.w, 10);
    EXPECT_EQ(s.label.text(), "own");
    // A single press ends the panel, which shows that its one page counts and not the level's two.
    // Return also works with no Next button set.
    s.press_return();
    EXPECT_FALSE(s.panel.active_self());
}

// ----- In_Game_Instructions -----

struct InGameStage : Stage {
    In_Game_Instructions& ins = panel.add_component<In_Game_Instructions>();
    si::SceneObject& shown_after = object("ShownAfter", true);
    si::SceneObject& hidden_after = object("HiddenAfter", true);

    explicit InGameStage(std::vector<std::string> pages) {
        // This panel reads its own Story directly, where Instructions takes the pages from the
        // level.
        ins.Story = std::move(pages);
        ins.txt.reset(&label);
        ins.ObjectToActivate = {si::ObjectRef(&shown_after)};
        ins.ObjectToDeActivate = {si::ObjectRef(&hidden_after)};
    }
};

TEST(StoryInGameInstructions, PagesAdvanceOneSecondAfterTheyAreFinished) {
    InGameStage s({"ab", "c"});
    s.panel.set_active(true);
    EXPECT_FALSE(s.shown_after.active_self());
    // "ab" is complete on the label at frame 3 and finished at 6, after the last character's wait.
    // The one-second pause then puts "c" at 6 + 60 = 66.
    EXPECT_EQ(watch(s.w, s.label, 80), (std::vector<Shown>{{0, "a"}, {3, "ab"}, {66, "c"}}));
    // "c" finished at 69, the end one second later.
    EXPECT_EQ(frame_when(
                  s.w, [&] { return !s.panel.active_self(); }, 100, 80),
              129);
    EXPECT_TRUE(s.shown_after.active_self());
    EXPECT_FALSE(s.hidden_after.active_self());
}

TEST(StoryInGameInstructions, ReturnDuringThePauseReplacesTheAutomaticAdvance) {
    InGameStage s({"ab", "cd", "e"});
    s.panel.set_active(true);
    // Together with the frame spent in press_return this reaches frame 30, inside the pause that
    // runs from 6 to 66.
    run_frames(s.w, 29);
    s.press_return();  // frame 30, inside the second after "ab"
    EXPECT_EQ(s.label.text(), "c");
    // "cd" finished at 36 stands until 96; the old advance at 66 must not happen.
    EXPECT_EQ(watch(s.w, s.label, 70, 30), (std::vector<Shown>{{30, "c"}, {33, "cd"}, {96, "e"}}));
    // Three pages started once each. A surviving old advance would have moved the index too early
    // and cut "cd" short.
    EXPECT_EQ(s.ins.CurrentIndex, 3);
}

TEST(StoryInGameInstructions, AfterTheLastPageTheFlagsFollowWinThenLoose) {
    struct Case {
        bool win, loose;
        bool complete, failed;
        const char* cause;
    };
    // With both triggers set, the win is taken and the failure is ignored. The cause is
    // overwritten only in the row that really fails, so "before" marks the rows where it must stay
    // untouched.
    const Case cases[] = {
        {true, true, true, false, "before"},
        {true, false, true, false, "before"},
        {false, true, false, true, "Drowned"},
        {false, false, false, false, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.win << c.loose);
        // A fresh stage for each row, since a panel that has run has no page left. The third row
        // expects Level_Complete to be false although earlier rows set it, so the flags must not
        // carry over.
        InGameStage s({"x"});
        s.ins.WinTrigger = c.win;
        s.ins.LooseTrigger = c.loose;
        s.ins.FailCause = "Drowned";
        s.ins.Level_Instructions = "Swim";
        GameManager::shared().LevelFailed_Cause = "before";
        s.panel.set_active(true);
        // One character is finished at frame 3 and the pause ends at 63, so frame 62 is the last
        // with the panel up.
        run_frames(s.w, 62);
        EXPECT_TRUE(s.panel.active_self());
        run_frames(s.w, 1);  // 3 + 60
        EXPECT_FALSE(s.panel.active_self());
        EXPECT_TRUE(s.shown_after.active_self());
        EXPECT_FALSE(s.hidden_after.active_self());
        auto& level = GameManager::shared();
        EXPECT_EQ(level.Level_Complete, c.complete);
        EXPECT_EQ(level.Level_Failed, c.failed);
        EXPECT_EQ(level.LevelFailed_Cause, c.cause);
        EXPECT_EQ(s.task.text(), "Swim");
    }
}

TEST(StoryInGameInstructions, AnEmptyPageListEndsAtOnce) {
    InGameStage s({});
    s.ins.WinTrigger = true;
    // No frame is stepped: the end actions and the win flag must happen inside this call.
    s.panel.set_active(true);
    EXPECT_FALSE(s.panel.active_self());
    EXPECT_TRUE(s.shown_after.active_self());
    EXPECT_TRUE(GameManager::shared().Level_Complete);
}

TEST(StoryInGameInstructions, AnEmptyListEntryIsReportedAndSkipped) {
    InGameStage s({});
    // The constructor already put hidden_after at index 0, so the empty entry is number 1 in the
    // log line. The valid entry must still be switched off.
    s.ins.ObjectToDeActivate.push_back({});
    si::LogCapture log;
    s.panel.set_active(true);
    EXPECT_TRUE(log.contains("In_Game_Instructions on \"Panel\": ObjectToDeActivate[1] is not set"));
    EXPECT_FALSE(s.hidden_after.active_self());
}

// ----- both instruction panels -----

TEST(StoryInstructionPanels, PlayTextStartedByAMessageWithNoPageLeftIsNamedAndReadsNothing) {
    // While the last page is typed (and during the pause after it) CurrentIndex is already past
    // the list; a "PlayText" message then must not read beyond it.
    struct Case {
        const char* name;
        // Returns the common base type, so the loop can ask either panel for its running routine
        // without knowing its class.
        std::function<si::Component&(Stage&)> make;
    };
    const Case cases[] = {
        {"Instructions",
         [](Stage& s) -> si::Component& {
             s.gm.Story = {"abc"};
             auto& c = s.panel.add_component<Instructions>();
             c.UC.reset(&s.uc);
             c.txt.reset(&s.label);
             return c;
         }},
        {"In_Game_Instructions",
         [](Stage& s) -> si::Component& {
             auto& c = s.panel.add_component<In_Game_Instructions>();
             c.Story = {"abc"};
             c.txt.reset(&s.label);
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        si::Component& panel = c.make(s);
        s.panel.set_active(true);
        // Stops between "b" and "c", when the only page is still being typed but CurrentIndex is
        // already 1.
        run_frames(s.w, 3);
        EXPECT_EQ(s.label.text(), "ab");
        si::LogCapture log;
        s.panel.send_message("PlayText");
        EXPECT_TRUE(
            log.contains(std::string(c.name) +
                         " on \"Panel\": PlayText has no page at CurrentIndex 1 (1 page); nothing typed"));
        EXPECT_EQ(s.label.text(), "ab");  // nothing typed by the message
        // The refused message must not stop or replace the routine that is typing the page.
        EXPECT_TRUE(panel.routine_running("PlayText"));
        // Frame 6, when "c" was due all along. The message neither delays it nor adds a second
        // typing chain.
        run_frames(s.w, 3);
        EXPECT_EQ(s.label.text(), "abc");  // the page already under way goes on
    }
}

// ----- Start_Screen -----

struct StartStage : Stage {
    Start_Screen& screen = panel.add_component<Start_Screen>();
    si::SceneObject& fade = object("FadeObj", false);
    StartStage() {
        screen.UC.reset(&uc);
        screen.txt.reset(&label);
        screen.FadeObj.reset(&fade);
    }
};

TEST(StoryStartScreen, PagesStandLineUnderLineAndTheFadeObjectComesAt160s) {
    for (bool use_end : {false, true}) {
        SCOPED_TRACE(use_end);
        StartStage s;
        s.screen.Use_End = use_end;
        s.gm.Starting_Story = {"A", "B"};
        s.gm.Ending_Story = {"Y", "Z"};
        // Use_End chooses the level's ending story over its starting one. The two lists share no
        // letters, so a wrong choice shows at once.
        const std::string a = use_end ? "Y" : "A", b = use_end ? "Z" : "B";
        s.panel.set_active(true);
        int fade_at = -1;
        std::vector<Shown> seen{{0, s.label.text()}};
        for (int f = 1; f <= 120; ++f) {
            s.w.step(si::test::kFrame);
            if (s.label.text() != seen.back().text) seen.push_back({f, s.label.text()});
            if (s.fade.active_self() && fade_at < 0) fade_at = f;
        }
        // "A" is finished at 3 and stands for 45 frames, so the line break and "B" come together
        // at 48. The same again gives 51 + 45 = 96 for the fade object, which is 1.6 s.
        EXPECT_EQ(seen, (std::vector<Shown>{{0, a}, {48, a + "\n" + b}}));
        EXPECT_EQ(fade_at, 96);
    }
}

TEST(StoryStartScreen, TheStoryGoesBelowWhatTheLabelHeldAndAnEmptyListFadesAtOnce) {
    StartStage s;
    s.gm.Starting_Story = {"", "ab"};  // an empty page takes no typing time
    s.label.set_text("Day 1: ");
    s.panel.set_active(true);
    // The empty page skips typing but not its 45-frame pause, so the next page starts at 45 and
    // not at 0. The old label text is kept because this panel appends instead of clearing.
    EXPECT_EQ(watch(s.w, s.label, 60),
              (std::vector<Shown>{{0, "Day 1: "}, {45, "Day 1: \na"}, {48, "Day 1: \nab"}}));

    StartStage e;
    // With no pages there is no pause either: the fade object is on before the first step.
    e.panel.set_active(true);
    EXPECT_TRUE(e.fade.active_self());
}

// ----- CutSceneStory -----

struct CutStage : Stage {
    CutSceneStory& story = panel.add_component<CutSceneStory>();
    // Starts inactive, unlike in the instruction stages, so these tests only look at the switch at
    // the end.
    si::SceneObject& shown_after = object("ShownAfter", false);
    si::SceneObject& hidden_after = object("HiddenAfter", true);
    explicit CutStage(std::vector<std::string> pages) {
        story.Story = std::move(pages);
        story.txt.reset(&label);
        story.ObjectsToActivate = {si::ObjectRef(&shown_after)};
        story.ObjectsToDeActivate = {si::ObjectRef(&hidden_after)};
    }
};

TEST(StoryCutScene, TheSecondPageStartsClearedASecondLaterAndTheLastStays) {
    CutStage s({"ab", "c"});
    s.label.set_text("~");  // the first page goes onto what the label holds
    s.panel.set_active(true);
    // "~ab" is finished at 6 and the pause lasts until 66, where the label is cleared, "~"
    // included. Only the first page keeps what was there before.
    EXPECT_EQ(watch(s.w, s.label, 68), (std::vector<Shown>{{0, "~a"}, {3, "~ab"}, {66, "c"}}));
    EXPECT_FALSE(s.shown_after.active_self());
    s.w.step(si::test::kFrame);  // 69: "c" is finished, the lists switch at once
    EXPECT_TRUE(s.shown_after.active_self());
    EXPECT_FALSE(s.hidden_after.active_self());
    // Two more seconds, to show that nothing clears the last page or hides the panel afterwards,
    // as In_Game_Instructions would.
    run_frames(s.w, 120);
    EXPECT_EQ(s.label.text(), "c");
    EXPECT_TRUE(s.panel.active_self());
}

TEST(StoryCutScene, EnabledAgainMidPageItTypesThatPageAgainAfterWhatIsShown) {
    CutStage s({"abc", "d"});
    s.panel.set_active(true);
    run_frames(s.w, 3);
    EXPECT_EQ(s.label.text(), "ab");
    s.panel.set_active(false);
    s.panel.set_active(true);
    // A page broken off here is typed again from its start, where Instructions would go on to the
    // next one. No frame passes between the two switches, so the new "a" lands behind "ab" at
    // frame 3.
    EXPECT_EQ(watch(s.w, s.label, 9, 3), (std::vector<Shown>{{3, "aba"}, {6, "abab"}, {9, "ababc"}}));
}

TEST(StoryCutScene, WithNoPageLeftItOnlyRunsTheEndActions) {
    for (bool after_last : {false, true}) {
        SCOPED_TRACE(after_last);
        CutStage s(after_last ? std::vector<std::string>{"a"} : std::vector<std::string>{});
        if (after_last) {
            s.panel.set_active(true);
            // "a" is finished at 3, so by frame 5 the end actions have run once.
            run_frames(s.w, 5);
            s.panel.set_active(false);
            // Both objects are put back by hand, so the checks below can only pass if the second
            // enabling switches them again.
            s.shown_after.set_active(false);
            s.hidden_after.set_active(true);
        }
        s.label.set_text("kept");
        s.panel.set_active(true);
        EXPECT_EQ(s.label.text(), "kept");
        EXPECT_TRUE(s.shown_after.active_self());
        EXPECT_FALSE(s.hidden_after.active_self());
        // With nothing to type, the typing routine must not be left running.
        EXPECT_FALSE(s.panel.get_component<CutSceneStory>()->routine_running("PlayText"));
    }
}

// ----- all four -----

TEST(StoryPanels, AtTimeScaleZeroEveryPanelStandsStill) {
    struct Case {
        const char* name;
        // Each entry adds its panel to a ready stage and gives it six characters, so typing is
        // still far from done when time stops.
        std::function<void(Stage&)> make;
    };
    const Case cases[] = {
        {"Instructions",
         [](Stage& s) {
             s.gm.Story = {"abcdef"};
             auto& c = s.panel.add_component<Instructions>();
             c.UC.reset(&s.uc);
             c.txt.reset(&s.label);
         }},
        {"In_Game_Instructions",
         [](Stage& s) {
             auto& c = s.panel.add_component<In_Game_Instructions>();
             c.Story = {"abcdef"};
             c.txt.reset(&s.label);
         }},
        {"Start_Screen",
         [](Stage& s) {
             s.gm.Starting_Story = {"abcdef"};
             auto& c = s.panel.add_component<Start_Screen>();
             c.UC.reset(&s.uc);
             c.txt.reset(&s.label);
             c.FadeObj.reset(&s.w.create_object("Fade"));
         }},
        {"CutSceneStory",
         [](Stage& s) {
             auto& c = s.panel.add_component<CutSceneStory>();
             c.Story = {"abcdef"};
             c.txt.reset(&s.label);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        c.make(s);
        s.panel.set_active(true);
        run_frames(s.w, 3);
        EXPECT_EQ(s.label.text(), "ab");
        s.w.time().set_time_scale(0);
        // Ten seconds' worth of frames with no scaled time passing, far more than the whole page
        // needs.
        run_frames(s.w, 600);
        EXPECT_EQ(s.label.text(), "ab");
        s.w.time().set_time_scale(1);
        // Time stopped right as "b" appeared, so the full 3-frame wait for "c" is still to come. A
        // catch-up would show it sooner.
        EXPECT_EQ(watch(s.w, s.label, 3), (std::vector<Shown>{{0, "ab"}, {3, "abc"}}));
    }
}

// ----- from scene data -----

TEST(StoryPanels, SceneDataSetsEveryFieldByNameAndTheBackdropLeadsIntoTheCaptions) {
    // Both registrations come before the load, because the scene data names its component types as
    // strings.
    si::register_engine_types();
    register_story_types();
    si::test::TempFolder folder;
    // The objects form a chain by path: Dialogue leads to Captions, which switches Tips on and
    // Dialogue off. Unused is never enabled and is there so that the fields of the other two
    // panels are read from data as well.
    auto file = folder.write("scenes/s.json", R"({"name": "S", "objects": [
      {"name": "Canvas", "children": [
        {"name": "Dialogue", "active": false, "components": [{"type": "Image"},
           {"type": "Dialogues_Panel", "_Instruction": "Canvas/Captions"}]},
        {"name": "Captions", "active": false, "components": [{"type": "CutSceneStory", "Story": ["Hi"],
           "txt": "Canvas/Label", "CurrentIndex": 0, "ObjectsToActivate": ["Canvas/Tips"],
           "ObjectsToDeActivate": ["Canvas/Dialogue"]}]},
        {"name": "Tips", "active": false, "components": [{"type": "In_Game_Instructions", "Story": ["Go"],
           "txt": "Canvas/Label", "CurrentIndex": 0, "ObjectToActivate": [], "ObjectToDeActivate": [],
           "Level_Instructions": "", "WinTrigger": false, "LooseTrigger": true, "FailCause": "Late"}]},
        {"name": "Unused", "active": false, "components": [
           {"type": "Instructions", "UC": null, "Story": [], "txt": "Canvas/Label", "NextBtn": null,
            "CurrentIndex": 0, "ObjectToActivate": [], "ObjectToDeActivate": [], "Current_Task": "",
            "WinTrigger": false},
           {"type": "Start_Screen", "UC": null, "Story": [], "txt": "Canvas/Label", "FadeObj": null,
            "Use_End": true}]},
        {"name": "Label", "components": [{"type": "Text"}]}]}]})");
    si::WorldOptions wo;
    wo.assets_dir = folder.path.string();
    si::World w(wo);
    std::vector<std::string> errors;
    ASSERT_TRUE(w.scenes().load_file_now(file, 1, &errors)) << (errors.empty() ? "" : errors.front());
    auto& label = *w.find("Canvas/Label")->get_component<si::Text>();
    // Dialogue is inactive in the data, so it needs the lookup that includes inactive objects.
    w.find_including_inactive("Canvas/Dialogue")->set_active(true);
    // The fade ends at 60 and Captions types "H" in that same frame. "Hi" is finished at 66, which
    // switches Tips on at once, and its "G" replaces the caption. "Go" is finished at 72, and one
    // second later Tips ends at 132, within the 200 frames watched.
    EXPECT_EQ(watch(w, label, 200),
              (std::vector<Shown>{{0, ""}, {60, "H"}, {63, "Hi"}, {66, "G"}, {69, "Go"}}));
    EXPECT_FALSE(w.find_including_inactive("Canvas/Dialogue")->active_self());
    EXPECT_FALSE(w.find_including_inactive("Canvas/Tips")->active_self());  // hid itself at 132
    // Comes from Tips, whose LooseTrigger is true and WinTrigger false, so its end fails the level
    // with its own FailCause.
    EXPECT_TRUE(GameManager::shared().Level_Failed);
    EXPECT_EQ(GameManager::shared().LevelFailed_Cause, "Late");
}

}  // namespace
}  // namespace game
