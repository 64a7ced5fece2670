#pragma once
// Main menu pieces: the animated items of the main menu, the privacy-policy link button, and two
// simpler menu drivers (ButtonControllers, MainMenuNewOne) that scenes may use instead of
// HomeButtonControllers.

#include <string>
#include <vector>

#include "engine/scene/fields.h"
#include "engine/scene/object_template.h"

namespace si {
class RectTransform;
class Text;
}  // namespace si

namespace game {

// Opens and closes the main menu's items (each with a tween panel, some with an AnimDelay).
class MainMenuAnim : public si::Component {
public:
    static constexpr const char* kTypeName = "MainMenuAnim";

    std::vector<si::ObjectRef> MainMenuItems;

    static void describe(si::TypeBuilder<MainMenuAnim>& t);
    void MainMenuOpenAnim();
    void MainMenuCloseAnim();
};

// A single button that opens the privacy policy.
class Privacy_Policy : public si::Component {
public:
    static constexpr const char* kTypeName = "Privacy_Policy";

    std::string PolicyLink;  // the configured link (scene data; http or https)

    static void describe(si::TypeBuilder<Privacy_Policy>& t);
    void Policy_Btn();
};

// Panel switching only: it loads no scene and asks for no ads.
class ButtonControllers : public si::Component {
public:
    static constexpr const char* kTypeName = "ButtonControllers";

    // Editor-set fields, in declared order.
    si::ObjectRef MainMenuPanel;
    std::vector<si::ObjectRef> MainMenuItems;
    si::ObjectRef LevelSelectPanel;
    si::ObjectRef GamePlayScreen;
    si::ObjectRef FadeObject;
    si::Ref<si::Text> LevelNameText;

    static void describe(si::TypeBuilder<ButtonControllers>& t);
    void BtnPlay();
    void BtnBack();
    void LevelLoader(std::string levelName);

    si::Routine MainMenu_To_LevelSelection();
    si::Routine LevelSelection_To_MainMenu();
    si::Routine LevelSelection_To_GamePlay();

private:
    void toggle_items();
};

// Stretches its full-screen picture over the screen, makes sure one global object exists, and
// two seconds later loads the scene named "submenu".
class MainMenuNewOne : public si::Component {
public:
    static constexpr const char* kTypeName = "MainMenuNewOne";

    // Editor-set fields, in declared order. The legacy full-screen texture element is a UI
    // rectangle here; its pixel rectangle is set through its RectTransform.
    si::Ref<si::RectTransform> guiTexture1;
    si::TemplateRef Global;  // the global object's template

    static void describe(si::TypeBuilder<MainMenuNewOne>& t);
    void on_first_frame() override;

    si::Routine LoadSubmenu();

    si::SceneObject* global_object() const { return global_.get(); }

private:
    si::ObjectRef global_;  // found or created
};

}  // namespace game
