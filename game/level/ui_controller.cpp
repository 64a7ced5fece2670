/*
 * Drives the level's HUD: it fills the texts on the first frame, then refreshes the loading
 * display and the health bar as frames pass. The buttons switch panels and the time scale, while
 * LevelComplete and LevelFail stop time and bring up an outcome panel. Leaving a level goes
 * through leave() and then the LoadScene routine, whose load on_frame polls for progress. Values
 * that must outlast the scene, such as MenuScreen and EnemiesKilled, sit in GameManager's shared
 * state. ChangeSprite is a separate small toggle for one button's picture.
 */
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
    // The methods below use these references without testing them, which is why they are declared
    // as required and not as plain fields.
    t.required("GM", &UIController::GM)
        .about("the level's GameManager; its text fields are read on the first frame");
    t.required("Level_Start", &UIController::Level_Start).about("the start panel shown when the level opens");
    t.required("Level_Complete", &UIController::Level_Complete).about("the level-complete panel");
    t.required("Level_Fail", &UIController::Level_Fail).about("the level-failed panel");
    t.required("Level_Load", &UIController::Level_Load)
        .about("the loading panel shown while another scene loads");
    t.required("Level_Pause", &UIController::Level_Pause).about("the pause panel");
    t.required("B_Pause", &UIController::B_Pause).about("the pause button");
    t.required("AsyncProgress", &UIController::AsyncProgress)
        .about("loading percentage on the loading panel");
    t.required("AsyncImage", &UIController::AsyncImage)
        .about("loading bar on the loading panel (fill amount)");
    t.required("Txt_Chapter", &UIController::Txt_Chapter).about("receives the chapter title");
    t.required("Txt_LvlDescription", &UIController::Txt_LvlDescription)
        .about("receives the level description");
    t.required("LastPanel", &UIController::LastPanel)
        .about("the panel shown instead of Level_Complete after the last level");
    t.required("HealthBar", &UIController::HealthBar).about("the health bar (fill amount)");
    t.required("In_Game", &UIController::In_Game).about("the in-level controls, hidden during pause");
    t.required("Dialogue", &UIController::Dialogue).about("the object switched on when play starts");
    t.required("Txt_Current_Task", &UIController::Txt_Current_Task)
        .about("receives the level's first task text on the first frame");
    t.required("Txt_Level_Failed", &UIController::Txt_Level_Failed).about("receives the failure cause");
    t.required("InGame", &UIController::InGame).about("the in-level HUD that the suffocation timer hides");
    t.required("Txt_Task", &UIController::Txt_Task)
        .about("the task line that GameManager's Change_Task rewrites");
    t.required("Fade_Image", &UIController::Fade_Image)
        .about("the full-screen image that fades to black at the end of a level");
    t.operation("Btn_Start", &UIController::Btn_Start).about("closes the start panel and starts play");
    t.operation("Btn_Pause", &UIController::Btn_Pause)
        .about("pauses the game (time scale 0) and shows the pause panel");
    t.operation("Btn_Resume", &UIController::Btn_Resume).about("hides the pause panel and resumes the game");
    t.operation("Btn_Restart", &UIController::Btn_Restart).about("loads this level again");
    t.operation("Btn_Next", &UIController::Btn_Next)
        .about("goes to the menu's level selection, where the next level is unlocked");
    t.operation("Btn_LevelSelect", &UIController::Btn_LevelSelect)
        .about("goes to the menu's level selection");
    t.operation("Btn_MainMenu", &UIController::Btn_MainMenu).about("goes to the main menu");
    t.operation("LevelComplete", &UIController::LevelComplete)
        .about(
            "stops time, unlocks the next level and shows the level-complete panel (LastPanel after the last "
            "level)");
    t.operation("LevelFail", &UIController::LevelFail).about("stops time and shows the level-failed panel");
    t.operation("UpdateHealthBar", &UIController::UpdateHealthBar)
        .about("sets the health bar's fill from the player's health");
    t.routine("LoadScene", &UIController::LoadScene)
        .about("loads a scene by build index in the background, showing its progress on the loading panel");
}

void UIController::on_first_frame() {
    Txt_Chapter->set_text(GM->Txt_Chapter);
    Txt_LvlDescription->set_text(GM->Txt_LvlDescription);
    // GameManager's Txt_Task goes to Txt_Current_Task here; this class's own Txt_Task is a
    // different text, left as it is.
    Txt_Current_Task->set_text(GM->Txt_Task);
    AdsManager::Instance().HideBanner();
}

void UIController::on_frame() {
    // Both tests are needed: leave() sets the flag before LoadScene has stored the load, so async_
    // can still be null while the flag is true.
    if (show_progress_ && async_) {
        float progress = async_->progress();
        AsyncProgress->set_text(progress_text(progress));
        AsyncImage->set_fill_amount(progress);
    }
    // Works as a one-shot request: the bar is redrawn only after the flag is raised, and clearing
    // it keeps the next frames from repeating the work. A new CurrentHealth without the flag does
    // not show.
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

void UIController::UpdateHealthBar() {
    // CurrentHealth is on a scale of 0 to 100 and the fill on 0 to 1, so 75 fills three quarters
    // of the bar.
    HealthBar->set_fill_amount(shared().CurrentHealth / 100.0f);
}

void UIController::Btn_Start() {
    Level_Start->set_active(false);
    Dialogue->set_active(true);
    world().time().set_time_scale(1);
}

void UIController::LevelComplete() {
    world().time().set_time_scale(0);
    // Read before the store below, so the event carries the number from before this level's
    // unlock.
    int unlocked = levels_unlocked();
    send_level_progression("Completed", unlocked);
    AdsManager::Instance().ShowBigBanner(kBigBannerScene);
    int scene = world().scenes().active_build_index();
    // Only finishing the newest unlocked level moves progress on. In scene 3 with 3 unlocked, 4 is
    // stored; replaying scene 3 with 5 unlocked leaves 5, so progress never drops here. The upper
    // limit keeps level 8 from storing 9, which is the menu's scene and not a level.
    if (unlocked == scene && unlocked <= kLastLevel - 1)
        world().settings().set_int(kLevelsUnlocked, scene + 1);
    // After level 8 there is no next level to offer, so LastPanel takes the place of the usual
    // panel.
    if (scene == kLastLevel)
        LastPanel->set_active(true);
    else
        Level_Complete->set_active(true);
    AdsManager::Instance().ShowInterstitial(int(AdScene::Complete));
}

// Mirrors LevelComplete but leaves the stored progress alone; the event reports the unlocked count
// as it stands.
void UIController::LevelFail() {
    world().time().set_time_scale(0);
    AdsManager::Instance().ShowBigBanner(kBigBannerScene);
    Level_Fail->set_active(true);
    send_level_progression("Failed", levels_unlocked());
    AdsManager::Instance().ShowInterstitial(int(AdScene::Fail));
}

// Btn_Resume undoes each of these switches, so an object hidden or shown here needs its
// counterpart there.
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
    // The count is process-wide and survives scene loads; without this reset the next level would
    // start with this level's kills.
    GameManager::shared().EnemiesKilled = 0;
    Level_Load->set_active(true);
}

void UIController::Btn_Restart() {
    AdsManager::Instance().HideBigBanner();
    send_level_progression("Restart", levels_unlocked());
    leave();
    // Level n is scene n, so the active build index is the level to load again. LoadScene is
    // started by the name that describe registers, and the two strings must agree.
    start_routine("LoadScene", si::Arg(world().scenes().active_build_index()));
}

void UIController::Btn_Next() {
    AdsManager::Instance().HideBigBanner();
    // The main menu and the level selection share one scene, so the choice travels in MenuScreen,
    // which survives the load. It has to be set before the load starts.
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
    // Time may stand at 0 from a pause or an outcome panel, and the scale is put back to 1 before
    // the menu loads.
    world().time().set_time_scale(1);
    leave();
    start_routine("LoadScene", si::Arg(kMenuScene));
}

si::Routine UIController::LoadScene(int Level) {
    // Keeping the handle in async_ is what lets on_frame show the progress; the routine itself
    // does not wait for the load to finish.
    async_ = world().scenes().load_async(Level);
    co_await si::next_frame();
}

void ChangeSprite::describe(si::TypeBuilder<ChangeSprite>& t) {
    t.field("Sword", &ChangeSprite::Sword).about("the first picture");
    t.field("Punch", &ChangeSprite::Punch).about("the second picture");
    t.field("Img", &ChangeSprite::Img).about("the button's image that shows one or the other");
    t.operation("Change_Btn", &ChangeSprite::Change_Btn).about("swaps Img between Sword and Punch");
}

void ChangeSprite::Change_Btn() {
    // Any picture other than Sword counts as the second one, so if Img starts with some third
    // sprite the first press shows Sword.
    Img->sprite = Img->shows(Sword) ? Punch : Sword;
}

}  // namespace game
