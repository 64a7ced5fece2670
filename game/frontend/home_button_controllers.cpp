/*
 * Runs the menu scene: it picks the first panel, switches panels under a cover, loads levels in
 * the background and opens links. Button operations mostly start a routine by name, and the
 * routine does the switching with timed waits. For a level load, LevelSelection_To_GamePlay stores
 * the handle in async_ and sets loadProgress_; on_frame then polls that handle each frame, feeding
 * the loading widgets or handing over to load_failed. Panels go through the frontend_util helpers,
 * so an unset one costs a warning and the remaining steps still run.
 */
#include "game/frontend/home_button_controllers.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/settings/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/frontend/exit.h"
#include "game/frontend/frontend_util.h"
#include "game/frontend/main_menu.h"
#include "game/level/game_manager.h"
#include "game/level/progress.h"
#include "game/level/ui_controller.h"

namespace game {

void HomeButtonControllers::describe(si::TypeBuilder<HomeButtonControllers>& t) {
    t.field("GameLoadingPanel", &HomeButtonControllers::GameLoadingPanel)
        .about("the loading panel that leads on to the main menu");
    t.field("MainMenuPanel", &HomeButtonControllers::MainMenuPanel)
        .about("the main menu panel; carries a MainMenuAnim");
    t.field("LevelSelectPanel", &HomeButtonControllers::LevelSelectPanel).about("the level selection panel");
    t.field("FadeObject", &HomeButtonControllers::FadeObject)
        .about("the full-screen cover whose tween runs during panel switches");
    t.field("LevelLoadPanel", &HomeButtonControllers::LevelLoadPanel)
        .about("the panel shown while a level loads");
    t.field("AsyncProgress", &HomeButtonControllers::AsyncProgress).about("loading percentage");
    t.field("LoadImage", &HomeButtonControllers::LoadImage).about("loading bar (fill amount)");
    t.field("levels", &HomeButtonControllers::levels)
        .about("the level buttons, level 1 first; those past the stored progress are not selectable");
    t.field("RateusLink", &HomeButtonControllers::RateusLink).about("this game's store page (http or https)");
    t.field("MoregamesLink", &HomeButtonControllers::MoregamesLink)
        .about("the developer's page in the store (http or https)");
    t.field("PolicyLink", &HomeButtonControllers::PolicyLink).about("the privacy policy (http or https)");
    t.field("LoadMessage", &HomeButtonControllers::LoadMessage)
        .about("where the level selection says that a level could not be loaded (optional)");
    t.operation("BtnPlay", &HomeButtonControllers::BtnPlay)
        .about("goes from the main menu to the level selection");
    t.operation("BtnBack", &HomeButtonControllers::BtnBack)
        .about("goes from the level selection back to the main menu");
    t.operation("LevelLoader", &HomeButtonControllers::LevelLoader)
        .about("loads the level with this build index in the background, on the loading panel");
    t.operation("Rateus", &HomeButtonControllers::Rateus).about("opens RateusLink");
    t.operation("Moregames", &HomeButtonControllers::Moregames).about("opens MoregamesLink");
    t.operation("Policy_Btn", &HomeButtonControllers::Policy_Btn).about("opens PolicyLink");
    t.operation("Quit", &HomeButtonControllers::Quit).about("opens the exit dialog");
    t.operation("WatchRewardedVideo", &HomeButtonControllers::WatchRewardedVideo)
        .about("shows a rewarded video; finishing it unlocks a level");
    t.operation("UnlockLevelReward", &HomeButtonControllers::UnlockLevelReward)
        .about("makes the level buttons selectable up to the stored LevelsUnlocked");
    t.routine("MainMenu_To_LevelSelection", &HomeButtonControllers::MainMenu_To_LevelSelection)
        .about("closes the menu items under the cover and opens the level selection");
    t.routine("LevelSelection_To_MainMenu", &HomeButtonControllers::LevelSelection_To_MainMenu)
        .about(
            "hides the level selection under the cover and shows the loading panel that leads to the main "
            "menu");
    t.routine("LevelSelection_To_GamePlay", &HomeButtonControllers::LevelSelection_To_GamePlay)
        .about("shows the loading panel under the cover");
}

void HomeButtonControllers::on_created() {
    // A reference, not a copy: clear() below empties the shared string itself. A request is thus
    // used up once, and the next menu start falls to the last branch unless a new one is set.
    std::string& screen = GameManager::shared().MenuScreen;
    if (screen == "MainMenu") {
        set_active(*this, FadeObject, "FadeObject", false);
        set_active(*this, GameLoadingPanel, "GameLoadingPanel", true);
        screen.clear();
    } else if (screen == "LevelSelect") {
        // This request skips the loading panel and lands directly on the level selection.
        set_active(*this, FadeObject, "FadeObject", false);
        set_active(*this, LevelSelectPanel, "LevelSelectPanel", true);
        screen.clear();
    } else {
        // Any other wish is left for whoever set it.
        set_active(*this, FadeObject, "FadeObject", false);
        set_active(*this, GameLoadingPanel, "GameLoadingPanel", true);
    }
    AdsManager::Instance().ShowInterstitial(int(AdScene::Mainmenu));
    AdsManager::Instance().ShowBanner(int(AdScene::SelectionScene));
}

void HomeButtonControllers::on_frame() {
    // Both are set by LevelSelection_To_GamePlay and reset by load_failed, so nothing is polled
    // before a load starts or after one has failed.
    if (!loadProgress_ || !async_) return;
    // Tested before the progress is read, since load_failed drops the handle that the lines below
    // use.
    if (async_->failed()) {
        load_failed();
        return;
    }
    float progress = async_->progress();
    // The text and the bar show the same progress value, and either widget may be unset without a
    // warning.
    if (AsyncProgress) AsyncProgress->set_text(UIController::progress_text(progress));
    if (LoadImage) LoadImage->set_fill_amount(progress);
}

// Our addition: a level load that fails (its scene missing or refused) would leave the loading
// panel at "0%" for ever; the player goes back to the level selection and is told.
void HomeButtonControllers::load_failed() {
    // Must come before the reset below, because the error text is read from the handle.
    si::log_error("HomeButtonControllers on \"{}\": level {} could not be loaded: {}", object().path(),
                  loading_level_, async_->error());
    // Without these two resets on_frame would find the failed handle again and repeat the error
    // every frame.
    loadProgress_ = false;
    async_.reset();
    // Reverses the panel switch that LevelSelection_To_GamePlay made, so the player can choose
    // again.
    set_active(*this, LevelLoadPanel, "LevelLoadPanel", false);
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", true);
    if (LoadMessage)
        LoadMessage->set_text(
            fmt::format("Level {} could not be loaded. Please try again later.", loading_level_));
}

void HomeButtonControllers::BtnPlay() {
    start_routine("MainMenu_To_LevelSelection");
}
void HomeButtonControllers::BtnBack() {
    start_routine("LevelSelection_To_MainMenu");
}

// The index is a build index; it passes unchanged through the routine to load_async and also
// appears in the failure message.
void HomeButtonControllers::LevelLoader(int levelIndex) {
    start_routine("LevelSelection_To_GamePlay", si::Arg(levelIndex));
    AdsManager::Instance().ShowInterstitial(int(AdScene::Loading2));
    AdsManager::Instance().HideBanner();
}

void HomeButtonControllers::Rateus() {
    open_link(*this, RateusLink, "RateusLink");
}
void HomeButtonControllers::Moregames() {
    open_link(*this, MoregamesLink, "MoregamesLink");
}
void HomeButtonControllers::Policy_Btn() {
    open_link(*this, PolicyLink, "PolicyLink");
}

void HomeButtonControllers::Quit() {
    // No exit dialog loaded: the button does nothing.
    if (auto* dialog = world().find_component<exit>()) dialog->Exit();
}

void HomeButtonControllers::WatchRewardedVideo() {
    AdsManager::Instance().ShowRewardedVideo(int(AdScene::Rewarded));
}

// Only reads the stored count and refreshes the buttons; it does not raise the count itself.
// Buttons past the count are not touched, so they keep the state they had.
void HomeButtonControllers::UnlockLevelReward() {
    int n = levels_unlocked();
    // Rewards may raise the count past the buttons there are; stop at the last one.
    int count = std::min(n, int(levels.size()));
    // With 3 levels unlocked and 10 buttons, i runs from 0 to 2 and the scenes checked are
    // kFirstLevel to kFirstLevel + 2. A count of zero changes nothing.
    for (int i = 0; i < count; ++i) {
        if (!levels[i]) {
            si::log_warning("HomeButtonControllers on \"{}\": levels[{}] is not set", object().path(), i);
            continue;
        }
        // A level without its scene yet stays shut (the level selection shows it as coming soon).
        levels[i]->set_interactable(level_scene_exists(kFirstLevel + i));
    }
}

// A missing panel or animation only logs a warning, so MainMenu_To_LevelSelection still goes on to
// the level selection.
void HomeButtonControllers::play_main_menu_close() {
    if (!MainMenuPanel) {
        si::log_warning("HomeButtonControllers on \"{}\": MainMenuPanel is not set", object().path());
        return;
    }
    if (auto* anim = MainMenuPanel->get_component<MainMenuAnim>())
        anim->MainMenuCloseAnim();
    else
        si::log_warning("HomeButtonControllers on \"{}\": MainMenuPanel \"{}\" has no MainMenuAnim",
                        object().path(), MainMenuPanel->path());
}

// Counted from the start: the menu's closing animation at 0 s, the cover toggled at 1 s, the
// panels swapped and the cover toggled back at 2 s, the interstitial at 3 s.
si::Routine HomeButtonControllers::MainMenu_To_LevelSelection() {
    play_main_menu_close();
    co_await si::wait_seconds(1);
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    // The swap sits between the two cover toggles, a second after the first, so that the cover
    // hides the change.
    set_active(*this, MainMenuPanel, "MainMenuPanel", false);
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", true);
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    // Asked for a second after the cover's second toggle, which leaves that tween time to run
    // first.
    AdsManager::Instance().ShowInterstitial(int(AdScene::Loading1));
}

si::Routine HomeButtonControllers::LevelSelection_To_MainMenu() {
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    // Brings up the loading panel, not MainMenuPanel. It is switched on before the level selection
    // goes off, so one of the two is active throughout.
    set_active(*this, GameLoadingPanel, "GameLoadingPanel", true);
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", false);
    toggle_tween(*this, FadeObject, "FadeObject");
}

// Unlike the other two switches this one neither waits nor toggles the cover: the panels change
// and the load starts in one go.
si::Routine HomeButtonControllers::LevelSelection_To_GamePlay(int LevelIndex) {
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", false);
    set_active(*this, LevelLoadPanel, "LevelLoadPanel", true);
    loadProgress_ = true;
    // Kept as a member because load_failed names the level after this routine has ended.
    loading_level_ = LevelIndex;
    // Removes the message of an earlier failed load, which would otherwise still be there during a
    // new attempt.
    if (LoadMessage) LoadMessage->set_text("");
    send_level_progression("Started", LevelIndex);
    // The handle lives in the component rather than in the routine, so on_frame can go on polling
    // it once the routine is over.
    async_ = world().scenes().load_async(LevelIndex);
    // The only co_await in the body; it is what makes this function a coroutine that can return a
    // si::Routine without a return statement.
    co_await si::next_frame();
}

}  // namespace game
