#pragma once
// The HUD of every level: the start panel, pause and resume, the outcome panels, stored progress,
// the analytics event, adverts at fixed points, and leaving the level with a loading panel.

#include <memory>

#include "engine/scene/fields.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"

namespace si {
class Image;
class Text;
}  // namespace si

namespace game {

class GameManager;

class UIController : public si::Component {
public:
    static constexpr const char* kTypeName = "UIController";

    // Editor-set fields, in declared order.
    si::Ref<GameManager> GM;
    si::ObjectRef Level_Start;
    si::ObjectRef Level_Complete;
    si::ObjectRef Level_Fail;
    si::ObjectRef Level_Load;
    si::ObjectRef Level_Pause;
    si::ObjectRef B_Pause;
    si::Ref<si::Text> AsyncProgress;
    si::Ref<si::Image> AsyncImage;
    si::Ref<si::Text> Txt_Chapter;
    si::Ref<si::Text> Txt_LvlDescription;
    si::ObjectRef LastPanel;
    si::Ref<si::Image> HealthBar;
    si::ObjectRef In_Game;
    si::ObjectRef Dialogue;
    si::Ref<si::Text> Txt_Current_Task;
    si::Ref<si::Text> Txt_Level_Failed;
    si::ObjectRef InGame;
    si::Ref<si::Text> Txt_Task;
    si::Ref<si::Image> Fade_Image;

    // Process-wide values of the class.
    struct Shared : si::WorldSystem {
        explicit Shared(si::World&) {}
        bool UpdateHealth = false;
        float CurrentHealth = 0;
    };
    static Shared& shared() { return si::World::current().system<Shared>(); }

    static void describe(si::TypeBuilder<UIController>& t);
    void on_first_frame() override;
    void on_frame() override;

    void Btn_Start();
    void Btn_Pause();
    void Btn_Resume();
    void Btn_Restart();
    void Btn_Next();
    void Btn_LevelSelect();
    void Btn_MainMenu();
    void LevelComplete();
    void LevelFail();
    void UpdateHealthBar();

    // The loading panel's text: the progress times 100, cut to a whole number, then "%".
    static std::string progress_text(float progress);

private:
    si::Routine LoadScene(int Level);
    void leave();  // what every leaving button does before its load

    std::shared_ptr<si::SceneLoad> async_;
    bool show_progress_ = false;
};

// Swaps the picture of one HUD button between two sprites.
class ChangeSprite : public si::Component {
public:
    static constexpr const char* kTypeName = "ChangeSprite";
    std::string Sword;
    std::string Punch;
    si::Ref<si::Image> Img;

    static void describe(si::TypeBuilder<ChangeSprite>& t);
    void Change_Btn();
};

}  // namespace game
