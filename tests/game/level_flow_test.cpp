/*
 * Plays the level state, the HUD and the screen fader through frames and checks the panels, time
 * scale, stored progress and traced events. Tests raise a flag in GameManager's shared state, call
 * a HUD button or start a fade, then run frames so that the routines can react. Outcomes and fades
 * act after two seconds of game time, which is why many checks sit just before and just after
 * frame 120. A time scale of 0 holds those routines still.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/settings/settings.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/game_types.h"
#include "game/level/fade_.h"
#include "game/level/game_manager.h"
#include "game/level/progress.h"
#include "game/level/ui_controller.h"
#include "kits/fps/fps_player.h"
#include "kits/fps/fps_walker.h"
#include "level_fixture.h"

namespace game {
namespace {

using test::LevelRun;

std::string text_of(LevelRun& run, const char* path) {
    return run.find(path).get_component<si::Text>()->text();
}

TEST(LevelStart, TheLevelStateIsPublishedAndTheStartPanelFilled) {
    LevelRun run(2);
    auto& s = GameManager::shared();
    EXPECT_EQ(s.EnemiesToKill, 3);
    EXPECT_EQ(s.EnemiesKilled, 0);
    EXPECT_FALSE(s.GameOver);
    EXPECT_EQ(s._Player.get(), &run.find("Player"));
    ASSERT_TRUE(s.Fade_Script);
    // No frame has run yet, so the shared state and the crouch must already be in place when the
    // load returns. The panel texts below are read after one frame.
    EXPECT_TRUE(run.find("Player").get_component<si::FpsWalker>()->crouched);  // StartCrouch
    run.frames(1);
    EXPECT_EQ(text_of(run, "Canvas/Level_Start/Chapter"), "Chapter 1");
    EXPECT_EQ(text_of(run, "Canvas/Level_Start/Description"), "The shore");
    EXPECT_EQ(text_of(run, "Canvas/Level_Start/Task"), "Find the boat");
    EXPECT_EQ(run.count("ad", {{"op", "HideBanner"}}), 1);

    run.find("Canvas").get_component<UIController>()->Btn_Start();
    EXPECT_FALSE(run.find("Canvas/Level_Start").active_self());
    EXPECT_TRUE(run.find("Canvas/Dialogue").active_self());
    EXPECT_EQ(run.w().time().time_scale(), 1.0);
}

// One finished level: its build index, the unlock count before and after, and the panel that
// should open.
struct ProgressCase {
    int level;
    int unlocked_before;
    int unlocked_after;
    const char* panel;
};

// The count goes up by one when the finished level equals the stored count, and it stops at 8.
// Level 7 with 7 unlocked gives 8; level 3 with 5 unlocked leaves 5; level 8 with 8 unlocked
// leaves 8 and opens LastPanel instead of the usual panel.
TEST(LevelComplete, StoresProgressOnlyForTheHighestUnlockedLevelAndShowsTheRightPanel) {
    const ProgressCase cases[] = {
        {1, 1, 2, "Canvas/Level_Complete"},
        {3, 5, 5, "Canvas/Level_Complete"},
        {7, 7, 8, "Canvas/Level_Complete"},
        {8, 8, 8, "Canvas/LastPanel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        LevelRun run(c.level, c.unlocked_before);
        run.frames(1);
        GameManager::shared().Level_Complete = true;
        // One frame is enough to take the signal: it lowers the flag and sets GameOver. Progress,
        // panel and stopped time are checked after the two seconds that follow.
        run.frames(1);
        EXPECT_TRUE(GameManager::shared().GameOver);
        EXPECT_FALSE(GameManager::shared().Level_Complete);
        run.seconds(2);
        EXPECT_EQ(run.w().time().time_scale(), 0.0);
        EXPECT_EQ(run.w().settings().get_int(kLevelsUnlocked, 1), c.unlocked_after);
        EXPECT_TRUE(run.find(c.panel).active_self());
        EXPECT_FALSE(run.find(c.level == 8 ? "Canvas/Level_Complete" : "Canvas/LastPanel").active_self());
        // The event carries the unlock count from before the win, not the level played: level 3
        // with 5 unlocked reports Level5.
        std::string value = "Level" + std::to_string(c.unlocked_before);
        EXPECT_EQ(
            run.count("analytics", {{"name", "LevelProgression"}, {"param", "Completed"}, {"value", value}}),
            1);
        EXPECT_EQ(run.count("ad", {{"op", "ShowBigBanner"}, {"arg", 9}}), 1);
        EXPECT_EQ(run.count("ad", {{"op", "ShowInterstitial"}, {"arg", 4}}), 1);
        // An unchanged count must cause no write at all, not a write of the same number.
        EXPECT_EQ(run.count("setting"), c.unlocked_after != c.unlocked_before ? 1 : 0);
    }
}

TEST(LevelOutcome, TheFadeToBlackRunsForTwoSecondsBeforeTheOutcomeAndStandsStillWhilePaused) {
    LevelRun run(1);
    run.frames(1);
    GameManager::shared().Level_Failed = true;
    // Set after the flag but before the next frame, so both are in place when the signal is taken.
    // That same frame copies the cause to the panel's text, although the panel opens two seconds
    // later.
    GameManager::shared().LevelFailed_Cause = "Spotted";
    run.frames(1);
    auto* fade = run.find("Canvas/FadeImage").get_component<si::Image>();
    EXPECT_EQ(text_of(run, "Canvas/Level_Fail/Cause"), "Spotted");
    run.w().time().set_time_scale(0);
    // These 300 frames would be more than enough for the fade if it did not follow the time scale.
    run.seconds(5);
    EXPECT_FALSE(run.find("Canvas/Level_Fail").active_self());
    run.w().time().set_time_scale(1);
    // Two seconds are 120 frames, counted from the one after the signal was taken. After 119 the
    // picture is almost black and the panel still closed; the next frame opens it.
    run.frames(119);
    EXPECT_GT(fade->drawn_alpha(), 0.95f);
    EXPECT_FALSE(run.find("Canvas/Level_Fail").active_self());
    run.frames(1);
    EXPECT_TRUE(run.find("Canvas/Level_Fail").active_self());
    EXPECT_EQ(run.count("analytics", {{"param", "Failed"}, {"value", "Level1"}}), 1);
    EXPECT_EQ(run.count("ad", {{"op", "ShowInterstitial"}, {"arg", 5}}), 1);
}

TEST(LevelOutcome, BothSignalsInOneFrameAndASignalDuringAnOutcomeEachRunTheirRoutine) {
    LevelRun run(1);
    run.frames(1);
    GameManager::shared().Level_Complete = true;
    GameManager::shared().Level_Failed = true;
    // Both flags are up when this frame runs, and each starts its own routine; neither cancels the
    // other.
    run.frames(1);
    run.frames(30);
    // The player dies during the fade after a win: GameOver does not block the second outcome.
    run.find("Player").get_component<si::FpsPlayer>()->apply_damage(1000, nullptr, false);
    // The damage call itself writes the cause, before another frame runs. The flag it raises is
    // taken in the next frame and starts a third routine.
    EXPECT_EQ(GameManager::shared().LevelFailed_Cause, "You have been detected");
    run.seconds(3);
    EXPECT_TRUE(run.find("Canvas/Level_Complete").active_self());
    EXPECT_TRUE(run.find("Canvas/Level_Fail").active_self());
    EXPECT_EQ(text_of(run, "Canvas/Level_Fail/Cause"), "You have been detected");
    // The outcome screens stopped time, so the third routine waits out its fade until time runs.
    EXPECT_EQ(run.count("ad", {{"op", "ShowInterstitial"}, {"arg", 5}}), 1);
    EXPECT_TRUE(run.find("Game").get_component<GameManager>()->routine_running("LevelFail"));
    // The third routine began about 30 frames after the first two, so it froze with about half a
    // second of its fade left. Two seconds of running time are ample for it to finish and show the
    // second interstitial.
    run.w().time().set_time_scale(1);
    run.seconds(2);
    EXPECT_EQ(run.count("ad", {{"op", "ShowInterstitial"}, {"arg", 5}}), 2);
}

// No frame runs between the calls and the checks, because a frame would take the signals and lower
// the flags again.
TEST(LevelOutcome, ReturnFromLockRaisesTheMatchingSignalWithoutTouchingTheCause) {
    LevelRun run(1);
    GameManager::shared().LevelFailed_Cause = "before";
    GameManager::ReturnFromLock(false);
    EXPECT_TRUE(GameManager::shared().Level_Failed);
    EXPECT_EQ(GameManager::shared().LevelFailed_Cause, "before");
    GameManager::ReturnFromLock(true);
    EXPECT_TRUE(GameManager::shared().Level_Complete);
}

TEST(Pause, PauseAndResumeSwitchPanelsTimeAndBannersAndHeldReturnStartsPlayDuringPause) {
    LevelRun run(1);
    auto* hud = run.find("Canvas").get_component<UIController>();
    run.frames(1);
    hud->Btn_Pause();
    EXPECT_EQ(run.w().time().time_scale(), 0.0);
    EXPECT_TRUE(run.find("Canvas/Level_Pause").active_self());
    EXPECT_FALSE(run.find("Canvas/B_Pause").active_self());
    EXPECT_FALSE(run.find("Canvas/In_Game").active_self());
    EXPECT_EQ(run.count("ad", {{"op", "ShowInterstitial"}, {"arg", 3}}), 1);

    // A frame with Return held sets the time scale back to 1 but leaves the pause panel open.
    // Btn_Resume further down is what swaps the panels back.
    run.w().input().key_event(si::Key::Return, true);
    run.frames(1);
    EXPECT_EQ(run.w().time().time_scale(), 1.0);
    EXPECT_TRUE(run.find("Canvas/Level_Pause").active_self());
    run.w().input().key_event(si::Key::Return, false);

    hud->Btn_Resume();
    EXPECT_FALSE(run.find("Canvas/Level_Pause").active_self());
    EXPECT_TRUE(run.find("Canvas/In_Game").active_self());
    EXPECT_EQ(run.count("ad", {{"op", "HideBigBanner"}}), 1);
}

TEST(LeavingButtons, EachSetsTheMenuScreenSendsItsEventAndLoadsItsScene) {
    // The button is a pointer to a member function, so one loop can press a different button in
    // each case. The number in loads is the build index it should request: Restart asks for the
    // run's own index, 4, and the others for 9.
    struct Case {
        void (UIController::*button)();
        int loads;
        const char* menu_screen;
        const char* analytics;  // nullptr: none
        int hides_big_banner;
        double time_scale_after;
    };
    const Case cases[] = {
        {&UIController::Btn_Restart, 4, "", "Restart", 1, 0.0},
        {&UIController::Btn_Next, 9, "LevelSelect", "Next", 1, 0.0},
        {&UIController::Btn_LevelSelect, 9, "LevelSelect", nullptr, 0, 0.0},
        {&UIController::Btn_MainMenu, 9, "MainMenu", nullptr, 1, 1.0},
    };
    for (const auto& c : cases) {
        // Index and unlock count differ on purpose: the analytics value must be Level6, from the
        // count, and not Level4.
        LevelRun run(4, 6);
        SCOPED_TRACE(c.loads);
        run.frames(1);
        GameManager::shared().MenuScreen = "";
        // Given a nonzero value so that the reset to 0 done by the button can be seen.
        GameManager::shared().EnemiesKilled = 2;
        run.w().time().set_time_scale(0);  // pressed on an outcome panel
        // Restart loads the index the run already stands on, so load events traced earlier for it
        // must not be counted as the button's work.
        const int loaded_before = run.count("scene", {{"op", "loaded"}, {"index", c.loads}});
        (run.find("Canvas").get_component<UIController>()->*c.button)();
        EXPECT_EQ(GameManager::shared().MenuScreen, c.menu_screen);
        EXPECT_EQ(GameManager::shared().EnemiesKilled, 0);
        EXPECT_TRUE(run.find("Canvas/Level_Load").active_self());
        // Where no event is expected, the filter asks for an empty param and the count must be 0.
        EXPECT_EQ(run.count("analytics", {{"param", c.analytics ? c.analytics : ""}, {"value", "Level6"}}),
                  c.analytics ? 1 : 0);
        EXPECT_EQ(run.count("ad", {{"op", "HideBigBanner"}}), c.hides_big_banner);
        EXPECT_EQ(run.w().time().time_scale(), c.time_scale_after);
        EXPECT_EQ(run.count("scene", {{"op", "load"}, {"index", c.loads}, {"async", true}}), 1);
        // The label is still empty right after the press, shows 0% one frame later, and the
        // requested scene is in place within two further frames.
        EXPECT_EQ(text_of(run, "Canvas/Level_Load/Progress"), "");
        run.frames(1);
        EXPECT_EQ(text_of(run, "Canvas/Level_Load/Progress"), "0%");
        run.frames(2);
        EXPECT_EQ(run.count("scene", {{"op", "loaded"}, {"index", c.loads}}), loaded_before + 1);
        EXPECT_EQ(run.w().time().time_scale(), c.time_scale_after);  // a restart keeps time stopped
    }
}

// Raises a level signal as its scene goes down, after the level state's last look at the flags:
// what a late source (a crate counted in the teardown, a timer running out in the last frame)
// leaves behind.
class RaisesAsTheLevelEnds : public si::Component {
public:
    static constexpr const char* kTypeName = "TestRaisesAsTheLevelEnds";
    // Picks the flag to raise: Level_Complete when true, Level_Failed when false.
    bool win = false;
    static void describe(si::TypeBuilder<RaisesAsTheLevelEnds>&) {}
    // Runs when the component is switched off, which the teardown of the scene does. It writes to
    // the shared state, so the flag outlives the object that raised it.
    void on_disabled() override {
        if (win)
            GameManager::shared().Level_Complete = true;
        else
            GameManager::shared().Level_Failed = true;
    }
};

// The next level must start with both flags down, whichever button led to it. A leftover flag
// would be taken in its first frames and start an outcome routine nobody asked for.
TEST(LevelStart, ASignalLeftFromThePreviousLevelDoesNotEndTheNextOne) {
    struct Case {
        const char* name;
        void (UIController::*button)();
        bool win;
    };
    const Case cases[] = {
        {"Restart after a loss", &UIController::Btn_Restart, false},
        {"Restart after a win", &UIController::Btn_Restart, true},
        {"Next after a win", &UIController::Btn_Next, true},
        {"through the menu", &UIController::Btn_MainMenu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRun run(3, 3);
        run.frames(1);
        si::SceneObject& late = run.w().create_object("LateSource");
        late.add_component<RaisesAsTheLevelEnds>().win = c.win;
        (run.find("Canvas").get_component<UIController>()->*c.button)();
        run.frames(3);  // the next level (every build index holds the fixture) is loaded
        // If the old object were still there, its flag would not have been raised and the checks
        // below would pass without testing anything.
        ASSERT_EQ(run.w().find("LateSource"), nullptr) << "the old level is gone";
        // Starting play puts the time scale at 1. With time stopped, a leftover outcome would
        // never get through its fade, and the closed panels would prove nothing. The three seconds
        // that follow outlast the two-second fade.
        run.find("Canvas").get_component<UIController>()->Btn_Start();
        run.seconds(3);
        auto* gm = run.find("Game").get_component<GameManager>();
        EXPECT_FALSE(gm->routine_running("LevelComplete"));
        EXPECT_FALSE(gm->routine_running("LevelFail"));
        EXPECT_FALSE(GameManager::shared().GameOver);
        EXPECT_FALSE(run.find("Canvas/Level_Complete").active_self());
        EXPECT_FALSE(run.find("Canvas/Level_Fail").active_self());
    }
}

// 0.999 is 99.9 percent and shows as 99%, so the label does not claim 100% before the load is
// complete.
TEST(LoadProgress, IsCutToAWholePercentNotRounded) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0%"}, {0.999f, "99%"}, {0.5f, "50%"}, {1.0f, "100%"}};
    for (auto [p, text] : cases) EXPECT_EQ(UIController::progress_text(p), text);
}

TEST(HealthBar, UpdateHealthBarIsDrawnOnTheNextFrame) {
    LevelRun run(1);
    run.frames(1);
    // The call just leaves the new value in the shared state. The bar keeps the scene's 0.5 until
    // the next frame draws 40 as 0.4 and lowers UpdateHealth.
    GameManager::UpdateHealthBar(40);
    EXPECT_FLOAT_EQ(run.find("Canvas/In_Game/Health").get_component<si::Image>()->fill_amount(), 0.5f);
    run.frames(1);
    EXPECT_FLOAT_EQ(run.find("Canvas/In_Game/Health").get_component<si::Image>()->fill_amount(), 0.4f);
    EXPECT_FALSE(UIController::shared().UpdateHealth);
}

// The player's damage and healing reach the bar through the level state, a frame later, as a
// share of his maximum health; a blow that kills him empties it.
TEST(HealthBar, FollowsThePlayersDamageAndHealing) {
    LevelRun run(1);
    run.frames(1);
    auto& player = *run.find("Player").get_component<si::FpsPlayer>();
    auto fill = [&] { return run.find("Canvas/In_Game/Health").get_component<si::Image>()->fill_amount(); };
    // A maximum other than 100 shows that the bar divides by it: 170 health must give 0.85, not
    // 1.7.
    player.max_health = 200;
    player.health = 200;
    struct Step {
        float damage;  // a negative number heals
        float fill_after;
    };
    // The steps add up. 200 less 30 is 170, or 0.85; healing 10 gives 180, or 0.9; a blow of 0
    // changes nothing; 500 is more than he has left, and the bar stops at 0 instead of going
    // negative.
    const Step steps[] = {{30, 0.85f}, {-10, 0.9f}, {0, 0.9f}, {500, 0.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.damage);
        if (s.damage >= 0)
            player.apply_damage(s.damage, nullptr, false);
        else
            player.heal(-s.damage);
        run.frames(1);
        EXPECT_FLOAT_EQ(fill(), s.fill_after);
    }
}

TEST(ChangeSprite, SwapsBetweenTheTwoPicturesAndFallsBackToSword) {
    si::World w;
    auto& o = w.create_object("Btn");
    auto& img = o.add_component<si::Image>();
    auto& cs = o.add_component<ChangeSprite>();
    cs.Sword = "sword";
    cs.Punch = "punch";
    cs.Img.reset(&img);
    // Neither of the two pictures, so the first change has to fall back to Sword. After that the
    // button alternates, Sword to Punch and back.
    img.sprite = "other";
    cs.Change_Btn();
    EXPECT_EQ(img.sprite, "sword");
    cs.Change_Btn();
    EXPECT_EQ(img.sprite, "punch");
    cs.Change_Btn();
    EXPECT_EQ(img.sprite, "sword");
}

// ----- the screen fader -----

TEST(Fader, SwitchesItsListsAtTwoSecondsInOrderAndEndsAtFour) {
    LevelRun run(1);
    run.frames(1);
    auto& gate = run.find("Gate");
    auto& wall = run.find("Wall");
    auto* screen = run.find("Canvas/Fader").get_component<si::Image>();
    // The first list is switched on and the second off, in that order, at the black screen. Wall
    // is in both and therefore ends off.
    GameManager::shared().Fade_Script->Fade_Func({si::ObjectRef(&gate), si::ObjectRef(&wall)},
                                                 {si::ObjectRef(&wall)});
    run.frames(119);
    EXPECT_FALSE(gate.active_self());
    run.frames(1);
    EXPECT_TRUE(gate.active_self());
    EXPECT_FALSE(wall.active_self());  // in both lists: ends switched off
    EXPECT_NEAR(screen->drawn_alpha(), 1.0f, 0.02f);
    // The second half of the fade, from black back to clear. At four seconds in total the routine
    // must have ended, not just turned invisible.
    run.seconds(2);
    EXPECT_NEAR(screen->drawn_alpha(), 0.0f, 0.02f);
    EXPECT_FALSE(run.find("Canvas/Fader").get_component<Fade_>()->routine_running("Start_Fade"));
}

TEST(Fader, ASecondCallDuringAFadeReplacesTheListsForBothRoutines) {
    LevelRun run(1);
    run.frames(1);
    auto& gate = run.find("Gate");
    auto& wall = run.find("Wall");
    auto& fader = *GameManager::shared().Fade_Script;
    fader.Fade_Func({si::ObjectRef(&gate)}, {});
    run.seconds(1);
    // The lists belong to the fader, not to a routine. The first routine keeps its timing but
    // finds these lists at its two-second mark, so Gate is never switched on and Wall goes off a
    // second early.
    fader.Fade_Func({}, {si::ObjectRef(&wall)});
    run.seconds(1);
    // The first routine reached its switching step with the second call's lists.
    EXPECT_FALSE(gate.active_self());
    EXPECT_FALSE(wall.active_self());
    // Put back by hand so that the second routine's own switch, two seconds after its call, can be
    // told from the first one's.
    wall.set_active(true);
    run.seconds(1);
    EXPECT_FALSE(wall.active_self());  // the second routine switches it off again
}

TEST(Fader, AFadeCallSwitchedOnByAFadeChainsASecondFadeAndTheFirstListStillRunsToItsEnd) {
    LevelRun run(1);
    run.frames(1);
    auto& gate = run.find("Gate");
    auto& wall = run.find("Wall");
    auto& caller = run.w().create_object("Caller");
    // Switched off before the component is added, because a Fade_Call starts its fade as soon as
    // it is enabled.
    caller.set_active(false);
    auto& fc = caller.add_component<Fade_Call>();
    fc.ObjectToDeactivate = {si::ObjectRef(&wall)};
    auto* fader = run.find("Canvas/Fader").get_component<Fade_>();
    // Switching the caller on replaces the fader's lists while the first fade walks them.
    fader->Fade_Func({si::ObjectRef(&caller), si::ObjectRef(&gate)}, {});
    run.seconds(2);
    EXPECT_TRUE(caller.active_self());
    EXPECT_TRUE(gate.active_self());   // the rest of the first call's on list
    EXPECT_FALSE(wall.active_self());  // the off list is already the chained call's
    // The first fade is still clearing the screen while the chained one has just begun.
    EXPECT_EQ(run.w().routines().count(), 2u);
    wall.set_active(true);
    run.seconds(2);
    EXPECT_FALSE(wall.active_self());  // the chained fade switches it at its own black screen
}

TEST(Fader, AFadeCallWithNoFaderPublishedReportsItInsteadOfFading) {
    si::World w;
    // The capture has to exist before the component is added: the object is active, so adding it
    // enables it and the message comes at once.
    si::LogCapture log;
    auto& o = w.create_object("EarlyCaller");
    o.add_component<Fade_Call>();
    EXPECT_TRUE(log.contains("Fade_Call on \"EarlyCaller\": no screen fader is published"));
    EXPECT_EQ(w.routines().count(), 0u);
}

TEST(Fader, FadeCallRunsAFadePerEnableAndRewritesTheTaskAtOnce) {
    LevelRun run(1);
    run.frames(1);
    auto& caller = run.w().create_object("Caller");
    caller.set_active(false);
    auto& fc = caller.add_component<Fade_Call>();
    fc.ObjectToActivate = {si::ObjectRef(&run.find("Gate"))};
    fc.Change_Instructions = true;
    fc.Text_Instruction = "Open the gate";
    caller.set_active(true);
    // The task text changes within the call that enables the object, with no frame in between,
    // while Gate waits for the black screen.
    EXPECT_EQ(text_of(run, "Canvas/In_Game/Task"), "Open the gate");
    caller.set_active(false);
    // Enabling again starts a second fade beside the first, which gives the two routines counted
    // below.
    caller.set_active(true);
    EXPECT_EQ(run.w().routines().count(), 2u);
    run.seconds(2);
    EXPECT_TRUE(run.find("Gate").active_self());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(LevelData, AHudOrLevelStateWithAnUnsetReferenceIsRefusedAtLoadNamingTheField) {
    // The other level tests get this from the LevelRun constructor; this one builds a bare world,
    // so the component types must be registered here.
    register_game_types();
    si::test::TempFolder tmp;
    auto scene = tmp.write("broken.json", R"({"objects": [
      {"name": "Game", "components": [{"type": "GameManager", "Fade_Obj": "Fader"}]},
      {"name": "Fader"}]})");
    si::World w;
    std::vector<std::string> errors;
    EXPECT_FALSE(w.scenes().load_file_now(scene, 1, &errors));
    // Searches all the messages for a part of one, so neither their order nor any text around that
    // part matters.
    auto has = [&](const std::string& text) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](auto& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("object \"Game\": component GameManager: field \"uicontroller\" must be set"));
    EXPECT_TRUE(has("object \"Game\": component GameManager: field \"Player\" must be set"));
    // Fade_Obj names an object that exists in the scene, so it must not be among the complaints.
    EXPECT_FALSE(has("field \"Fade_Obj\""));
    // A refused scene leaves none of its objects behind, not even the ones named in the errors.
    EXPECT_EQ(w.find("Game"), nullptr);
}

}  // namespace
}  // namespace game
