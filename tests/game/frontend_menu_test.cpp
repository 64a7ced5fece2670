// The menu scene as shipped: which panel opens, the level selection and its paging, choosing a
// level, the links, the quit button and the rewarded video; and the simpler menu drivers.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/object_template.h"
#include "engine/settings/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/click.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "frontend_fixture.h"
#include "game/ads/ads_manager.h"
#include "game/frontend/exit.h"
#include "game/frontend/home_button_controllers.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/main_menu.h"
#include "game/level/game_manager.h"
#include "game/level/progress.h"
#include "game/scripting/cut_scene_animation.h"
#include "kits/tween/tween_panel.h"

namespace game {
namespace {

using test::FrontEndRun;

// Drives the shipped menu scene through FrontEndRun and checks what is on screen, what the trace
// records and what is stored. Most tests seed the settings and the MenuScreen wish through
// arriving(), because both must be in place before the menu loads; then they step frames, click by
// object path, and look at panels, labels or the order of trace events. The tests of MainMenuAnim
// and ButtonControllers at the end build small worlds by hand instead. This path is a prefix: the
// level number is appended to it, so level 3 is "Canvas/LevelSelectPanel/Level3".
const std::string kLevels = "Canvas/LevelSelectPanel/Level";

// The menu with the consent question settled, arriving with the given wish.
std::function<void(si::World&)> arriving(std::string menu_screen, int unlocked = 1) {
    // Captured by value, because FrontEndRun calls the function after arriving() has returned and
    // its parameters are gone.
    return [menu_screen, unlocked](si::World& w) {
        w.settings().set_int(kShowConsent, 1);
        w.settings().set_int(kLevelsUnlocked, unlocked);
        // This state is reached without the world, so it is set on every arrival, even to an empty
        // wish; otherwise a value left by an earlier test, such as "Shop", could decide the panel.
        GameManager::shared().MenuScreen = menu_screen;
    };
}

// Finds hidden entries too, so a locked level can be asked about while another is shown. The
// pointers are not checked: level must be from 1 to 8.
bool selectable(FrontEndRun& run, int level) {
    return run.find(kLevels + std::to_string(level))->get_component<si::Button>()->interactable;
}

TEST(MenuScreen, TheWishOfTheLoadingSceneChoosesThePanel) {
    struct Case {
        std::string wish;
        bool level_select;
        std::string left;  // MenuScreen afterwards
    };
    // The two wishes the menu knows are used up and leave an empty string. An unknown one such as
    // "Shop" stays as it was and leads to the loading panel, just like no wish at all.
    for (const Case& c : {Case{"MainMenu", false, ""}, Case{"LevelSelect", true, ""}, Case{"", false, ""},
                          Case{"Shop", false, "Shop"}}) {
        SCOPED_TRACE(c.wish);
        FrontEndRun run(9, arriving(c.wish));
        EXPECT_EQ(run.active("Canvas/LevelSelectPanel"), c.level_select);
        EXPECT_EQ(run.active("Canvas/GameLoadingPanel"), !c.level_select);
        EXPECT_FALSE(run.active("Canvas/Fade"));
        EXPECT_EQ(GameManager::shared().MenuScreen, c.left);
        // Interstitial 0, then the top banner 8.
        int inter = run.index_of("ad", {{"op", "ShowInterstitial"}, {"arg", 0}});
        int banner = run.index_of("ad", {{"op", "ShowBanner"}, {"arg", 8}});
        // index_of gives -1 for an event that is missing, so the order alone would also hold with
        // no interstitial; the check before it rules that out.
        EXPECT_GE(inter, 0);
        EXPECT_GT(banner, inter);
    }
}

TEST(LevelSelection, ShowsTheEntriesAsFarAsTheStoredProgressAllows) {
    struct Case {
        int unlocked;
        int shown;  // the one visible entry
        int selectable;
    };
    // The shown entry is the highest unlocked one, held to the eight that exist: a stored 12 shows
    // entry 8 and makes all eight selectable.
    for (const Case& c : {Case{1, 1, 1}, Case{4, 4, 4}, Case{12, 8, 8}}) {
        SCOPED_TRACE(c.unlocked);
        FrontEndRun run(9, arriving("LevelSelect", c.unlocked));
        for (int n = 1; n <= 8; ++n) {
            EXPECT_EQ(run.active(kLevels + std::to_string(n)), n == c.shown) << n;
            EXPECT_EQ(selectable(run, n), n <= c.selectable) << n;
        }
    }
}

TEST(LevelSelection, PagingShowsOneEntryAtATime) {
    FrontEndRun run(9, arriving("LevelSelect", 4));
    // Each entry carries its own paging buttons, so the path has to follow the visible entry:
    // Previous on 4, 3 and 2 ends on 1.
    for (int n = 4; n > 1; --n) run.click(kLevels + std::to_string(n) + "/Previous");
    EXPECT_TRUE(run.active(kLevels + "1"));
    for (int n = 2; n <= 8; ++n) EXPECT_FALSE(run.active(kLevels + std::to_string(n)));
    // Next on 1 to 5 ends on 6, past the stored progress of 4: paging is not limited by what is
    // unlocked, only choosing is.
    for (int n = 1; n < 6; ++n) run.click(kLevels + std::to_string(n) + "/Next");
    EXPECT_TRUE(run.active(kLevels + "6"));
    EXPECT_FALSE(selectable(run, 6));  // shown, but locked
    std::string why;
    EXPECT_FALSE(si::click_object(run.w(), kLevels + "6", &why));
}

TEST(LevelSelection, ChoosingALevelShowsTheLoadingPanelSendsStartedAndThenAsksForTheInterstitial) {
    FrontEndRun run(9, arriving("LevelSelect", 2));
    run.frames(1);
    run.click(kLevels + "2/Previous");
    run.click(kLevels + "1");
    int panel = run.index_of("active", {{"path", "Canvas/LevelLoadPanel"}, {"value", true}});
    int started =
        run.index_of("analytics", {{"name", "LevelProgression"}, {"param", "Started"}, {"value", "Level1"}});
    int ad = run.index_of("ad", {{"op", "ShowInterstitial"}, {"arg", 2}});
    int hide = run.index_of("ad", {{"op", "HideBanner"}});
    // The first position must be 0 or more; each later one must be greater than the one before,
    // which also proves that none of them is -1.
    EXPECT_GE(panel, 0);
    EXPECT_GT(started, panel);
    EXPECT_GT(ad, started);
    EXPECT_GT(hide, ad);
    EXPECT_FALSE(run.active("Canvas/LevelSelectPanel"));
    EXPECT_EQ(run.events("scene", {{"op", "load"}, {"index", 1}, {"async", true}}).size(), 1u);
    // The load is asynchronous: the menu is still there after one frame, showing 0%, and the level
    // is the active scene two frames later.
    run.frames(1);
    EXPECT_EQ(run.find("Canvas/LevelLoadPanel/Progress")->get_component<si::Text>()->text(), "0%");
    run.frames(2);
    EXPECT_EQ(run.w().scenes().active_build_index(), 1);
}

std::string label(FrontEndRun& run, int level) {
    return run.find(kLevels + std::to_string(level) + "/Label")->get_component<si::Text>()->text();
}

// Progress and rewards may reach a level whose scene is not in the build yet: it stays locked and
// says so, instead of loading for ever.
TEST(LevelSelection, ALevelWithoutItsSceneIsLockedAsComingSoon) {
    // Progress reaches level 3 but only level 1 has a scene, so levels 2 and 3 are locked for want
    // of a scene alone, while 4 to 8 would be locked by progress as well.
    FrontEndRun run(9, arriving("LevelSelect", 3), /*levels_with_scenes=*/1);
    EXPECT_TRUE(selectable(run, 1));
    EXPECT_EQ(label(run, 1), "Level 1");
    for (int n = 2; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(selectable(run, n));
        EXPECT_EQ(label(run, n), "Level " + std::to_string(n) + "\nComing soon");
    }
    EXPECT_TRUE(run.active(kLevels + "3")) << "it still opens on the highest unlocked entry";
    std::string why;
    EXPECT_FALSE(si::click_object(run.w(), kLevels + "3", &why));

    // A reward does not open it either; opening the selection again does not say it twice.
    run.find("MenuController")->get_component<HomeButtonControllers>()->UnlockLevelReward();
    EXPECT_FALSE(selectable(run, 2));
    // Hiding and showing the panel opens the selection a second time; the exact comparison below
    // would fail if the note were appended to a label that already has it.
    run.find("Canvas/LevelSelectPanel")->set_active(false);
    run.find("Canvas/LevelSelectPanel")->set_active(true);
    EXPECT_EQ(label(run, 2), "Level 2\nComing soon");
}

// A load that fails after the level was chosen (here: its scene file is broken) brings the player
// back to the level selection with a message; the menu stays loaded.
TEST(LevelSelection, ALoadThatFailsReturnsToTheSelectionWithAMessage) {
    FrontEndRun run(9, arriving("LevelSelect", 1));
    si::LogCapture log;
    // The menu and the build list are loaded by now, so the level still counts as present and its
    // button works; the damage only shows when the level is loaded. All eight levels share this
    // one scene.
    run.folder.write("tiny_level.json", "{\"objects\": [");  // damaged after the menu came up
    run.frames(1);
    run.click(kLevels + "1");
    EXPECT_TRUE(run.active("Canvas/LevelLoadPanel"));
    run.frames(4);
    EXPECT_EQ(run.w().scenes().active_build_index(), 9);
    EXPECT_FALSE(run.active("Canvas/LevelLoadPanel"));
    EXPECT_TRUE(run.active("Canvas/LevelSelectPanel"));
    EXPECT_EQ(run.find("Canvas/LevelSelectPanel/LoadMessage")->get_component<si::Text>()->text(),
              "Level 1 could not be loaded. Please try again later.");
    // The damaged text holds no name, so the "TinyLevel" in the message was learned before the
    // damage.
    EXPECT_TRUE(log.contains("level 1 could not be loaded: scene \"TinyLevel\" not loaded"));

    // Trying again with the scene mended clears the message and plays.
    run.folder.write("tiny_level.json", test::kTinyLevel);
    run.click(kLevels + "1");
    EXPECT_EQ(run.find("Canvas/LevelSelectPanel/LoadMessage")->get_component<si::Text>()->text(), "");
    run.frames(3);
    EXPECT_EQ(run.w().scenes().active_build_index(), 1);
}

// A load asked for a level the build does not have (a button bound by hand, say) fails at once.
TEST(LevelSelection, ALoadThatCannotStartReturnsToTheSelectionWithAMessage) {
    // All eight levels are unlocked in the settings but only level 1 has a scene, so progress
    // cannot be the reason why level 5 fails.
    FrontEndRun run(9, arriving("LevelSelect", 8), /*levels_with_scenes=*/1);
    run.frames(1);
    // Called directly, since the button of a level without a scene is locked and would refuse the
    // click.
    run.find("MenuController")->get_component<HomeButtonControllers>()->LevelLoader(5);
    run.frames(1);
    EXPECT_FALSE(run.active("Canvas/LevelLoadPanel"));
    EXPECT_TRUE(run.active("Canvas/LevelSelectPanel"));
    EXPECT_EQ(run.find("Canvas/LevelSelectPanel/LoadMessage")->get_component<si::Text>()->text(),
              "Level 5 could not be loaded. Please try again later.");
}

TEST(MainMenu, PlayLeadsToTheLevelSelectionAndBackLeadsThroughTheLoadingPanel) {
    FrontEndRun run(9, arriving("MainMenu"));
    // The loading panel comes first, and the main menu panel only replaces it after some seconds;
    // the way back below waits for it again.
    run.seconds(12);
    ASSERT_TRUE(run.active("Canvas/MainMenuPanel"));
    double pressed = run.w().time().time();
    run.click("Canvas/MainMenuPanel/BtnPlay");
    run.seconds(2.1);
    EXPECT_TRUE(run.active("Canvas/LevelSelectPanel"));
    EXPECT_FALSE(run.active("Canvas/MainMenuPanel"));
    run.seconds(1);
    auto ad = run.events("ad", {{"op", "ShowInterstitial"}, {"arg", 1}});
    ASSERT_EQ(ad.size(), 1u);
    // The request is due 3 s after the click. By now 126 + 60 frames have run, which is 3.1 s, so
    // it has been sent; the tolerance is one frame plus rounding.
    EXPECT_NEAR(ad[0]["t"].get<double>() - pressed, 3.0, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(run.active(kLevels + "1"));

    run.click("Canvas/LevelSelectPanel/BtnBack");
    run.seconds(1.1);
    EXPECT_TRUE(run.active("Canvas/GameLoadingPanel"));
    EXPECT_FALSE(run.active("Canvas/LevelSelectPanel"));
    run.seconds(11);
    EXPECT_TRUE(run.active("Canvas/MainMenuPanel"));
}

TEST(MainMenu, LinksOpenTheirConfiguredAddresses) {
    FrontEndRun run(9, arriving("MainMenu"));
    run.seconds(12);
    for (const char* b : {"Rateus", "Moregames", "Policy_Btn"})
        run.click(std::string("Canvas/MainMenuPanel/") + b);
    auto* menu = run.w().find_component<HomeButtonControllers>();
    ASSERT_NE(menu, nullptr);
    // The opener set by the fixture only records the links, so no browser starts. The list is in
    // click order, which is why Rateus, Moregames and Policy_Btn are compared in that order.
    EXPECT_EQ(run.opened,
              (std::vector<std::string>{menu->RateusLink, menu->MoregamesLink, menu->PolicyLink}));
    for (auto& url : run.opened) EXPECT_TRUE(si::Application::is_openable_url(url)) << url;
}

TEST(MainMenu, QuitOpensTheExitDialogAndDoesNothingWithoutOne) {
    FrontEndRun run(9, arriving("MainMenu"));
    run.seconds(12);
    run.click("Canvas/MainMenuPanel/Quit");
    auto* dialog = run.w().find_component<exit>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->exitcall);
    EXPECT_EQ(run.w().time().time_scale(), 0.0);

    // The frame after this lets the destruction take effect before Quit is called without a
    // dialog.
    run.w().destroy(dialog->object());
    run.frames(1);
    run.find("MenuController")->get_component<HomeButtonControllers>()->Quit();  // nothing happens
    EXPECT_EQ(run.w().find_component<exit>(), nullptr);
}

TEST(MainMenu, AFinishedRewardedVideoMakesTheNextLevelSelectableAtOnce) {
    FrontEndRun run(9, arriving("LevelSelect"));
    auto& sim = si::AdNetworkSim::of(run.w());
    run.frames(1);  // the consent component initializes the ads on its first frame
    // The ad networks are under manual control, so loads wait until the test completes them. Only
    // the rewarded video is made to succeed, and this has to follow the frame that initializes the
    // ads.
    sim.complete_loads(si::AdFormat::Interstitial, false);
    sim.complete_loads(si::AdFormat::RewardedVideo, true);
    run.frames(1);
    ASSERT_FALSE(selectable(run, 2));
    run.find("MenuController")->get_component<HomeButtonControllers>()->WatchRewardedVideo();
    ASSERT_TRUE(sim.overlay_open());
    sim.finish_video();
    run.frames(1);
    // Both the stored value and the button are checked: progress went from 1 to 2, and the open
    // selection follows without being reopened. Level 3 stays locked, so one video gives one
    // level.
    EXPECT_EQ(run.w().settings().get_int(kLevelsUnlocked, 1), 2);
    EXPECT_TRUE(selectable(run, 2));
    EXPECT_FALSE(selectable(run, 3));
}

TEST(MainMenu, TheWholeFlowRunsWithoutWarnings) {
    // Created before the run, so that it also catches what is logged while the world is built and
    // the launch scene loads.
    si::LogCapture log;
    // Starts at the launch scene with nothing stored, so the consent dialog appears and has to be
    // answered before the menu can be reached.
    FrontEndRun run(0);
    run.seconds(13);
    run.click("Canvas/ConsentDialog/Yes");
    run.seconds(12);
    run.click("Canvas/MainMenuPanel/BtnPlay");
    run.seconds(4);
    run.click(kLevels + "1");
    run.seconds(1);
    EXPECT_EQ(run.w().scenes().active_build_index(), 1);
    for (auto& l : log.lines()) EXPECT_EQ(l.level, si::LogLevel::Info) << l.message;
}

// ----- pieces on their own -----

TEST(MainMenuAnim, OpensEveryItemAndClosesOnlyThoseWithAnAnimDelayLastFirst) {
    si::Trace trace;
    si::World w{si::WorldOptions{.trace = &trace}};
    auto& panel = w.create_object("Panel");
    auto& anim = panel.add_component<MainMenuAnim>();
    std::vector<si::TweenPanel*> tweens;
    for (int i = 0; i < 3; ++i) {
        auto& item = w.create_object("Item" + std::to_string(i), &panel);
        tweens.push_back(&item.add_component<si::TweenPanel>());
        // Item 0 gets no AnimDelay at all, item 1 waits 0.5 s and item 2 waits 1 s. At 60 frames a
        // second they open after 30 and 60 frames.
        if (i > 0) item.add_component<AnimDelay>().delay = 0.5f * i;
        anim.MainMenuItems.emplace_back(&item);
    }
    anim.MainMenuOpenAnim();
    EXPECT_TRUE(tweens[0]->is_open());  // no delay: at once
    EXPECT_FALSE(tweens[1]->is_open());
    si::test::run_frames(w, 30);
    EXPECT_TRUE(tweens[1]->is_open());
    EXPECT_FALSE(tweens[2]->is_open());
    si::test::run_frames(w, 30);
    EXPECT_TRUE(tweens[2]->is_open());

    // Replaces the contents in place: the world keeps its pointer to this same object, and the
    // lines counted below come from the closing alone.
    trace = si::Trace();
    anim.MainMenuCloseAnim();
    EXPECT_TRUE(tweens[0]->is_open());
    EXPECT_FALSE(tweens[1]->is_open());
    EXPECT_FALSE(tweens[2]->is_open());
    // Two lines for two closed items; item 0 has no AnimDelay, so it is left open and adds none.
    ASSERT_EQ(trace.lines().size(), 2u);
    EXPECT_NE(trace.lines()[0].find("Panel/Item2"), std::string::npos);  // last first
}

TEST(ButtonControllers, SwitchesPanelsBehindTheCoverWithoutLoadingOrAds) {
    si::Trace trace;
    si::World w{si::WorldOptions{.trace = &trace}};
    auto make = [&](const char* name, bool active) {
        auto& o = w.create_object(name);
        o.set_active(active);
        return &o;
    };
    auto& c = w.create_object("Menu").add_component<ButtonControllers>();
    c.MainMenuPanel.reset(make("Main", true));
    c.LevelSelectPanel.reset(make("Select", false));
    c.GamePlayScreen.reset(make("Play", false));
    si::SceneObject* fade = make("Fade", true);
    auto& cover = fade->add_component<si::TweenPanel>();
    c.FadeObject.reset(fade);
    auto& item = w.create_object("Item");
    auto& item_tween = item.add_component<si::TweenPanel>();
    c.MainMenuItems.emplace_back(&item);
    auto& label = w.create_object("Name").add_component<si::Text>();
    c.LevelNameText.reset(&label);

    c.BtnPlay();
    EXPECT_TRUE(item_tween.is_open());
    EXPECT_TRUE(cover.is_open());
    // The cover has closed again after the first second, but the panels are only checked after
    // another; choosing a level below switches its panels within one second.
    si::test::run_frames(w, 60);
    EXPECT_FALSE(cover.is_open());
    si::test::run_frames(w, 60);
    EXPECT_TRUE(c.LevelSelectPanel->active_self());
    EXPECT_FALSE(c.MainMenuPanel->active_self());

    // This LevelLoader takes the text for the label, not a level number, and only switches panels.
    c.LevelLoader("Level 3");
    EXPECT_EQ(label.text(), "Level 3");
    si::test::run_frames(w, 60);
    EXPECT_TRUE(c.GamePlayScreen->active_self());
    EXPECT_FALSE(c.LevelSelectPanel->active_self());
    // Searches the raw trace text over the whole test, so an ad or scene event from either step
    // would fail it.
    for (auto& l : trace.lines()) {
        EXPECT_EQ(l.find("\"ev\":\"ad\""), std::string::npos) << l;
        EXPECT_EQ(l.find("\"ev\":\"scene\""), std::string::npos) << l;
    }
}

TEST(MainMenuNewOne, StretchesItsPictureMakesOneGlobalObjectAndAsksForTheSubmenu) {
    FrontEndRun run(9, arriving("LevelSelect"));
    si::World& w = run.w();
    auto& holder = w.create_object("Holder");
    holder.transform().set_local_position(si::Vec3(1, 2, 3));
    auto& canvas = *run.find("Canvas");
    auto& pic = w.create_object("Picture", &canvas);
    auto& rt = pic.add_component<si::RectTransform>();
    auto& c = holder.add_component<MainMenuNewOne>();
    c.guiTexture1.reset(&rt);
    std::string error;
    // The world's copy of this template is named "Global(Clone)", the name looked up below, and it
    // appears at the holder's position.
    c.Global = w.assets().get<si::ObjectTemplate>("templates/frontend/fade_cover.json", &error);
    ASSERT_TRUE(c.Global) << error;
    run.frames(1);
    EXPECT_FLOAT_EQ(rt.screen_rect().width, float(w.app().screen_width()));
    EXPECT_FLOAT_EQ(rt.screen_rect().height, float(w.app().screen_height()));
    si::SceneObject* global = w.find("Global(Clone)");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->transform().position(), si::Vec3(1, 2, 3));
    // A second component with the same template, run for a frame, must not add another copy.
    w.create_object("Holder2").add_component<MainMenuNewOne>().Global = c.Global;
    run.frames(1);
    int globals = 0;
    // Adds 1 for each live match; destroyed objects may still be in the list and are not counted.
    for (auto& o : w.objects()) globals += o->name() == "Global(Clone)" && !o->destroyed();
    EXPECT_EQ(globals, 1);

    si::LogCapture log;
    run.seconds(2);
    // The build has no scene of this name, so the logged refusal is the proof that the component
    // asked for it within the 2 s.
    EXPECT_TRUE(log.contains("no scene named \"submenu\""));
}

}  // namespace
}  // namespace game
