#pragma once
// The driver of the menu scene: which panel opens when the scene loads, the switches between the
// main menu and the level selection behind an animated cover, the links, the exit dialog, the
// rewarded video that unlocks a level, and loading the chosen level behind a loading panel.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace si {
class Button;
class Image;
class SceneLoad;
class Text;
}  // namespace si

namespace game {

class HomeButtonControllers : public si::Component {
public:
    static constexpr const char* kTypeName = "HomeButtonControllers";

    // Editor-set fields, in declared order.
    si::ObjectRef GameLoadingPanel;
    si::ObjectRef MainMenuPanel;
    si::ObjectRef LevelSelectPanel;
    si::ObjectRef FadeObject;
    si::ObjectRef LevelLoadPanel;
    si::Ref<si::Text> AsyncProgress;
    si::Ref<si::Image> LoadImage;
    std::vector<si::Ref<si::Button>> levels;  // level 1 first
    // The configured links (scene data; http or https).
    std::string RateusLink;     // this game's store page
    std::string MoregamesLink;  // the developer's page in the store
    std::string PolicyLink;     // the privacy policy
    // Our addition: where the level selection says that a level could not be loaded (optional).
    si::Ref<si::Text> LoadMessage;

    static void describe(si::TypeBuilder<HomeButtonControllers>& t);
    void on_created() override;
    void on_frame() override;

    void BtnPlay();
    void BtnBack();
    void LevelLoader(int levelIndex);
    void Rateus();
    void Moregames();
    void Policy_Btn();
    void Quit();
    void WatchRewardedVideo();
    void UnlockLevelReward();

    si::Routine MainMenu_To_LevelSelection();
    si::Routine LevelSelection_To_MainMenu();
    si::Routine LevelSelection_To_GamePlay(int LevelIndex);

private:
    void play_main_menu_close();
    void load_failed();

    std::shared_ptr<si::SceneLoad> async_;
    bool loadProgress_ = false;
    int loading_level_ = 0;
};

}  // namespace game
