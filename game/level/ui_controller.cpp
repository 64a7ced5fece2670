#include "game/level/ui_controller.h"

#include <cmath>

#include "engine/settings/settings.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/level/game_manager.h"
#include "game/level/progress.h"
#include "kits/touch/touch_input.h"

namespace game {

void UIController::describe(si::TypeBuilder<UIController>& t) {
    t.required("GM", &UIController::GM);
    t.required("Level_Start", &UIController::Level_Start);
    t.required("Level_Complete", &UIController::Level_Complete);
    t.required("Level_Fail", &UIController::Level_Fail);
    t.required("Level_Load", &UIController::Level_Load);
    t.required("Level_Pause", &UIController::Level_Pause);
    t.required("B_Pause", &UIController::B_Pause);
    t.required("AsyncProgress", &UIController::AsyncProgress);
    t.required("AsyncImage", &UIController::AsyncImage);
    t.required("Txt_Chapter", &UIController::Txt_Chapter);
    t.required("Txt_LvlDescription", &UIController::Txt_LvlDescription);
    t.required("LastPanel", &UIController::LastPanel);
    t.required("HealthBar", &UIController::HealthBar);
    t.required("In_Game", &UIController::In_Game);
    t.required("Dialogue", &UIController::Dialogue);
    t.required("Txt_Current_Task", &UIController::Txt_Current_Task);
    t.required("Txt_Level_Failed", &UIController::Txt_Level_Failed);
    t.required("InGame", &UIController::InGame);
    t.required("Txt_Task", &UIController::Txt_Task);
    t.required("Fade_Image", &UIController::Fade_Image);
    t.operation("Btn_Start", &UIController::Btn_Start);
    t.operation("Btn_Pause", &UIController::Btn_Pause);
    t.operation("Btn_Resume", &UIController::Btn_Resume);
    t.operation("Btn_Restart", &UIController::Btn_Restart);
    t.operation("Btn_Next", &UIController::Btn_Next);
    t.operation("Btn_LevelSelect", &UIController::Btn_LevelSelect);
    t.operation("Btn_MainMenu", &UIController::Btn_MainMenu);
    t.operation("LevelComplete", &UIController::LevelComplete);
    t.operation("LevelFail", &UIController::LevelFail);
    t.operation("UpdateHealthBar", &UIController::UpdateHealthBar);
    t.routine("LoadScene", &UIController::LoadScene);
}

void UIController::on_first_frame() {
    Txt_Chapter->set_text(GM->Txt_Chapter);
    Txt_LvlDescription->set_text(GM->Txt_LvlDescription);
    Txt_Current_Task->set_text(GM->Txt_Task);
    AdsManager::Instance().HideBanner();
}

void UIController::on_frame() {
    if (show_progress_ && async_) {
        float progress = async_->progress();
        AsyncProgress->set_text(progress_text(progress));
        AsyncImage->set_fill_amount(progress);
    }
    if (shared().UpdateHealth) {
        UpdateHealthBar();
        shared().UpdateHealth = false;
    }
    if (si::TouchInput::key(si::Key::Return)) Btn_Start();
}

std::string UIController::progress_text(float progress) {
    // Cut, not rounded: 0.999 shows "99%".
    return std::to_string(int(std::floor(progress * 100.0f))) + "%";
}

void UIController::UpdateHealthBar() { HealthBar->set_fill_amount(shared().CurrentHealth / 100.0f); }

void UIController::Btn_Start() {
    Level_Start->set_active(false);
    Dialogue->set_active(true);
    world().time().set_time_scale(1);
}

void UIController::LevelComplete() {
    world().time().set_time_scale(0);
    int unlocked = levels_unlocked();
    send_level_progression("Completed", unlocked);
    AdsManager::Instance().ShowBigBanner(kBigBannerScene);
    int scene = world().scenes().active_build_index();
    if (unlocked == scene && unlocked <= kLastLevel - 1) world().settings().set_int(kLevelsUnlocked, scene + 1);
    if (scene == kLastLevel)
        LastPanel->set_active(true);
    else
        Level_Complete->set_active(true);
    AdsManager::Instance().ShowInterstitial(int(AdScene::Complete));
}

void UIController::LevelFail() {
    world().time().set_time_scale(0);
    AdsManager::Instance().ShowBigBanner(kBigBannerScene);
    Level_Fail->set_active(true);
    send_level_progression("Failed", levels_unlocked());
    AdsManager::Instance().ShowInterstitial(int(AdScene::Fail));
}

void UIController::Btn_Pause() {
    AdsManager::Instance().ShowBigBanner(kBigBannerScene);
    B_Pause->set_active(false);
    In_Game->set_active(false);
    world().time().set_time_scale(0);
    Level_Pause->set_active(true);
    AdsManager::Instance().ShowInterstitial(int(AdScene::Pause));
}

void UIController::Btn_Resume() {
    AdsManager::Instance().HideBigBanner();
    B_Pause->set_active(true);
    In_Game->set_active(true);
    world().time().set_time_scale(1);
    Level_Pause->set_active(false);
}

void UIController::leave() {
    show_progress_ = true;
    GameManager::shared().EnemiesKilled = 0;
    Level_Load->set_active(true);
}

void UIController::Btn_Restart() {
    AdsManager::Instance().HideBigBanner();
    send_level_progression("Restart", levels_unlocked());
    leave();
    start_routine("LoadScene", si::Arg(world().scenes().active_build_index()));
}

void UIController::Btn_Next() {
    AdsManager::Instance().HideBigBanner();
    GameManager::shared().MenuScreen = "LevelSelect";
    send_level_progression("Next", levels_unlocked());
    leave();
    start_routine("LoadScene", si::Arg(kMenuScene));
}

void UIController::Btn_LevelSelect() {
    GameManager::shared().MenuScreen = "LevelSelect";
    leave();
    start_routine("LoadScene", si::Arg(kMenuScene));
}

void UIController::Btn_MainMenu() {
    AdsManager::Instance().HideBigBanner();
    GameManager::shared().MenuScreen = "MainMenu";
    world().time().set_time_scale(1);
    leave();
    start_routine("LoadScene", si::Arg(kMenuScene));
}

si::Routine UIController::LoadScene(int Level) {
    async_ = world().scenes().load_async(Level);
    co_await si::next_frame();
}

void ChangeSprite::describe(si::TypeBuilder<ChangeSprite>& t) {
    t.field("Sword", &ChangeSprite::Sword);
    t.field("Punch", &ChangeSprite::Punch);
    t.field("Img", &ChangeSprite::Img);
    t.operation("Change_Btn", &ChangeSprite::Change_Btn);
}

void ChangeSprite::Change_Btn() { Img->sprite = Img->shows(Sword) ? Punch : Sword; }

}  // namespace game
