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
    t.field("GameLoadingPanel", &HomeButtonControllers::GameLoadingPanel);
    t.field("MainMenuPanel", &HomeButtonControllers::MainMenuPanel);
    t.field("LevelSelectPanel", &HomeButtonControllers::LevelSelectPanel);
    t.field("FadeObject", &HomeButtonControllers::FadeObject);
    t.field("LevelLoadPanel", &HomeButtonControllers::LevelLoadPanel);
    t.field("AsyncProgress", &HomeButtonControllers::AsyncProgress);
    t.field("LoadImage", &HomeButtonControllers::LoadImage);
    t.field("levels", &HomeButtonControllers::levels);
    t.field("RateusLink", &HomeButtonControllers::RateusLink);
    t.field("MoregamesLink", &HomeButtonControllers::MoregamesLink);
    t.field("PolicyLink", &HomeButtonControllers::PolicyLink);
    t.field("LoadMessage", &HomeButtonControllers::LoadMessage);
    t.operation("BtnPlay", &HomeButtonControllers::BtnPlay);
    t.operation("BtnBack", &HomeButtonControllers::BtnBack);
    t.operation("LevelLoader", &HomeButtonControllers::LevelLoader);
    t.operation("Rateus", &HomeButtonControllers::Rateus);
    t.operation("Moregames", &HomeButtonControllers::Moregames);
    t.operation("Policy_Btn", &HomeButtonControllers::Policy_Btn);
    t.operation("Quit", &HomeButtonControllers::Quit);
    t.operation("WatchRewardedVideo", &HomeButtonControllers::WatchRewardedVideo);
    t.operation("UnlockLevelReward", &HomeButtonControllers::UnlockLevelReward);
    t.routine("MainMenu_To_LevelSelection", &HomeButtonControllers::MainMenu_To_LevelSelection);
    t.routine("LevelSelection_To_MainMenu", &HomeButtonControllers::LevelSelection_To_MainMenu);
    t.routine("LevelSelection_To_GamePlay", &HomeButtonControllers::LevelSelection_To_GamePlay);
}

void HomeButtonControllers::on_created() {
    std::string& screen = GameManager::shared().MenuScreen;
    if (screen == "MainMenu") {
        set_active(*this, FadeObject, "FadeObject", false);
        set_active(*this, GameLoadingPanel, "GameLoadingPanel", true);
        screen.clear();
    } else if (screen == "LevelSelect") {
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
    if (!loadProgress_ || !async_) return;
    if (async_->failed()) {
        load_failed();
        return;
    }
    float progress = async_->progress();
    if (AsyncProgress) AsyncProgress->set_text(UIController::progress_text(progress));
    if (LoadImage) LoadImage->set_fill_amount(progress);
}

// Our addition: a level load that fails (its scene missing or refused) would leave the loading
// panel at "0%" for ever; the player goes back to the level selection and is told.
void HomeButtonControllers::load_failed() {
    si::log_error("HomeButtonControllers on \"{}\": level {} could not be loaded: {}", object().path(),
                  loading_level_, async_->error());
    loadProgress_ = false;
    async_.reset();
    set_active(*this, LevelLoadPanel, "LevelLoadPanel", false);
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", true);
    if (LoadMessage) LoadMessage->set_text(fmt::format("Level {} could not be loaded. Please try again later.", loading_level_));
}

void HomeButtonControllers::BtnPlay() {
    start_routine("MainMenu_To_LevelSelection");
}
void HomeButtonControllers::BtnBack() {
    start_routine("LevelSelection_To_MainMenu");
}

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

void HomeButtonControllers::UnlockLevelReward() {
    int n = levels_unlocked();
    // Rewards may raise the count past the buttons there are; stop at the last one.
    int count = std::min(n, int(levels.size()));
    for (int i = 0; i < count; ++i) {
        if (!levels[i]) {
            si::log_warning("HomeButtonControllers on \"{}\": levels[{}] is not set", object().path(), i);
            continue;
        }
        // A level without its scene yet stays shut (the level selection shows it as coming soon).
        levels[i]->set_interactable(level_scene_exists(kFirstLevel + i));
    }
}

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

si::Routine HomeButtonControllers::MainMenu_To_LevelSelection() {
    play_main_menu_close();
    co_await si::wait_seconds(1);
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    set_active(*this, MainMenuPanel, "MainMenuPanel", false);
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", true);
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    AdsManager::Instance().ShowInterstitial(int(AdScene::Loading1));
}

si::Routine HomeButtonControllers::LevelSelection_To_MainMenu() {
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    set_active(*this, GameLoadingPanel, "GameLoadingPanel", true);
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", false);
    toggle_tween(*this, FadeObject, "FadeObject");
}

si::Routine HomeButtonControllers::LevelSelection_To_GamePlay(int LevelIndex) {
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", false);
    set_active(*this, LevelLoadPanel, "LevelLoadPanel", true);
    loadProgress_ = true;
    loading_level_ = LevelIndex;
    if (LoadMessage) LoadMessage->set_text("");
    send_level_progression("Started", LevelIndex);
    async_ = world().scenes().load_async(LevelIndex);
    co_await si::next_frame();
}

}  // namespace game
