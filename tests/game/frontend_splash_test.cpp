// The splash in the launch scene and the loading panel of the menu scene: their waits in scaled
// time, the cover's tween, and what they hand on.

#include <gtest/gtest.h>

#include "engine/settings/settings.h"
#include "frontend_fixture.h"
#include "game/ads/ads_manager.h"
#include "game/ads/consent_script.h"
#include "game/frontend/exit.h"
#include "game/frontend/splash_controller.h"
#include "game/level/game_manager.h"
#include "game/level/progress.h"

namespace game {
namespace {

using test::FrontEndRun;

constexpr double kSplashFrame = 1.0 / 60;

TEST(Splash, ShowsTenSecondsCoversTwoAndLoadsTheMenuOnItsMainMenu) {
    FrontEndRun run(0);
    // A leftover of an old advert SDK, kept across loads so that only the splash removes it.
    si::SceneObject& timer = run.w().create_object("ChartboostTimer");
    run.w().keep_across_loads(timer);
    run.seconds(13);

    auto tweens = run.events("tween", {{"path", "Canvas/Fade"}});
    ASSERT_GE(tweens.size(), 2u);
    EXPECT_NEAR(tweens[0]["t"].get<double>(), 10.0, kSplashFrame / 2);
    EXPECT_EQ(tweens[0]["open"], true);
    EXPECT_NEAR(tweens[1]["t"].get<double>(), 12.0, kSplashFrame / 2);
    EXPECT_EQ(tweens[1]["open"], false);
    auto loads = run.events("scene", {{"op", "load"}, {"index", 9}, {"async", false}});
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NEAR(loads[0]["t"].get<double>(), 12.0, kSplashFrame / 2);
    EXPECT_EQ(run.w().scenes().active_build_index(), 9);
    EXPECT_EQ(run.w().find_including_inactive("ChartboostTimer"), nullptr);
    // The menu was asked for its main menu: it opened on the loading panel and used the wish up.
    EXPECT_TRUE(run.active("Canvas/GameLoadingPanel"));
    EXPECT_EQ(GameManager::shared().MenuScreen, "");
    // The ad manager and the exit dialog came along; the menu's own copies went away.
    EXPECT_EQ(run.w().find_components<AdsManager>().size(), 1u);
    EXPECT_EQ(run.w().find_components<exit>(true).size(), 1u);
}

TEST(Splash, StandsStillWhileTimeIsStopped) {
    FrontEndRun run(0);
    run.w().time().set_time_scale(0);
    run.seconds(30);
    EXPECT_TRUE(run.events("tween", {{"path", "Canvas/Fade"}}).empty());
    EXPECT_EQ(run.w().scenes().active_build_index(), 0);
    run.w().time().set_time_scale(1);
    run.seconds(12);
    EXPECT_EQ(run.w().scenes().active_build_index(), 9);
}

TEST(Splash, DontDestroyKeepsItsObjectAcrossALoad) {
    FrontEndRun run(0);
    run.w().create_object("Music").add_component<DontDestroy>();
    run.w().create_object("Scenery");
    run.seconds(12.1);
    EXPECT_EQ(run.w().scenes().active_build_index(), 9);
    EXPECT_NE(run.w().find("Music"), nullptr);
    EXPECT_EQ(run.w().find("Scenery"), nullptr);
}

void settled(si::World& w) {
    w.settings().set_int(kShowConsent, 1);
}

TEST(LoadingPanel, WaitsElevenSecondsThenBringsUpTheMainMenuAndItsOpeningAnimation) {
    FrontEndRun run(9, settled);
    EXPECT_TRUE(run.active("Canvas/GameLoadingPanel"));
    run.seconds(11);
    EXPECT_TRUE(run.active("Canvas/MainMenuPanel"));
    EXPECT_FALSE(run.active("Canvas/GameLoadingPanel"));
    auto covers = run.events("tween", {{"path", "Canvas/Fade"}});
    ASSERT_EQ(covers.size(), 2u);
    EXPECT_NEAR(covers[0]["t"].get<double>(), 10.0, kSplashFrame / 2);
    EXPECT_NEAR(covers[1]["t"].get<double>(), 11.0, kSplashFrame / 2);
    auto panel = run.events("active", {{"path", "Canvas/MainMenuPanel"}, {"value", true}});
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_NEAR(panel[0]["t"].get<double>(), 11.0, kSplashFrame / 2);

    // Each item opens after its own delay (Play 0.1 s after the panel).
    run.seconds(1);
    auto play = run.events("tween", {{"path", "Canvas/MainMenuPanel/BtnPlay"}, {"open", true}});
    ASSERT_EQ(play.size(), 1u);
    EXPECT_NEAR(play[0]["t"].get<double>(), 11.1, kSplashFrame / 2 + 1e-6);
    EXPECT_EQ(run.events("tween", {{"path", "Canvas/MainMenuPanel/Quit"}, {"open", true}}).size(), 1u);
}

TEST(LoadingPanel, StandsStillWhileTheConsentQuestionIsOpen) {
    FrontEndRun run(9);  // fresh settings: the question is asked
    run.seconds(30);
    EXPECT_EQ(run.w().time().time_scale(), 0.0);
    EXPECT_TRUE(run.active("Canvas/GameLoadingPanel"));
    EXPECT_TRUE(run.active("Canvas/ConsentDialog"));
    run.click("Canvas/ConsentDialog/Yes");
    run.seconds(10.9);
    EXPECT_TRUE(run.active("Canvas/GameLoadingPanel"));
    run.seconds(0.2);
    EXPECT_TRUE(run.active("Canvas/MainMenuPanel"));
}

TEST(LoadingPanel, HidingItDuringItsWaitAndShowingItAgainStartsTheFullElevenSeconds) {
    FrontEndRun run(9, settled);
    run.seconds(8);
    si::SceneObject* panel = run.find("Canvas/GameLoadingPanel");
    ASSERT_NE(panel, nullptr);
    panel->set_active(false);
    run.seconds(5);
    panel->set_active(true);
    run.seconds(10.9);
    EXPECT_FALSE(run.active("Canvas/MainMenuPanel"));
    run.seconds(0.2);
    EXPECT_TRUE(run.active("Canvas/MainMenuPanel"));
}

}  // namespace
}  // namespace game
