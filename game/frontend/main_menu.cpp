/*
 * Drives the main menu with tween toggles and panel switches, started from button operations and
 * run as routines found by name. The transitions share one cover object, which each of them
 * toggles twice with a wait between, so that it ends in the state it began in. Because the menu
 * items are toggled as well, not set to a given state, an opening and a closing have to alternate.
 * The last component takes no input: it sizes its picture, finds or makes the global object, and
 * then leaves the scene by itself.
 */
#include "game/frontend/main_menu.h"

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/frontend/frontend_util.h"
#include "game/scripting/cut_scene_animation.h"

namespace game {

// ----- MainMenuAnim -----

void MainMenuAnim::describe(si::TypeBuilder<MainMenuAnim>& t) {
    // The texts given to t.field, t.operation and t.routine are the names scenes and start_routine
    // use, so they have to stay in step with the strings passed elsewhere.
    t.field("MainMenuItems", &MainMenuAnim::MainMenuItems)
        .about("the menu's buttons and pictures, each with a tween panel and optionally an AnimDelay");
    t.operation("MainMenuOpenAnim", &MainMenuAnim::MainMenuOpenAnim)
        .about("opens every item (an item with an AnimDelay after its delay)");
    t.operation("MainMenuCloseAnim", &MainMenuAnim::MainMenuCloseAnim)
        .about("closes the items that have an AnimDelay");
}

// Goes through the items first to last. An item with an AnimDelay only has its StartAnim routine
// started, so it opens later by itself; the others are toggled at once.
void MainMenuAnim::MainMenuOpenAnim() {
    for (size_t i = 0; i < MainMenuItems.size(); ++i) {
        const si::ObjectRef& item = MainMenuItems[i];
        if (!item) {
            // An unset entry has to be skipped here, because the component lookup below
            // dereferences it.
            si::log_warning("MainMenuAnim on \"{}\": MainMenuItems[{}] is not set", object().path(), i);
            continue;
        }
        if (auto* delay = item->get_component<AnimDelay>())
            delay->start_routine("StartAnim");
        else
            toggle_tween(*this, item, fmt::format("MainMenuItems[{}]", i));
    }
}

// Uses the same toggle as opening, so it closes only what is open at the time. The delays are not
// used: the chosen items are all toggled in this one call.
void MainMenuAnim::MainMenuCloseAnim() {
    // Last to first; items without an AnimDelay stay open.
    for (size_t i = MainMenuItems.size(); i-- > 0;) {
        // The loop tests i before lowering it, which keeps the unsigned index from wrapping: three
        // items are visited as 2, 1, 0, and an empty list is not entered.
        const si::ObjectRef& item = MainMenuItems[i];
        // An unset entry is passed over without a message, unlike in MainMenuOpenAnim.
        if (item && item->get_component<AnimDelay>())
            toggle_tween(*this, item, fmt::format("MainMenuItems[{}]", i));
    }
}

// ----- Privacy_Policy -----

void Privacy_Policy::describe(si::TypeBuilder<Privacy_Policy>& t) {
    t.field("PolicyLink", &Privacy_Policy::PolicyLink).about("the privacy policy (http or https)");
    t.operation("Policy_Btn", &Privacy_Policy::Policy_Btn).about("opens PolicyLink");
}

void Privacy_Policy::Policy_Btn() {
    open_link(*this, PolicyLink, "PolicyLink");
}

// ----- ButtonControllers -----

void ButtonControllers::describe(si::TypeBuilder<ButtonControllers>& t) {
    t.field("MainMenuPanel", &ButtonControllers::MainMenuPanel).about("the main menu panel");
    t.field("MainMenuItems", &ButtonControllers::MainMenuItems)
        .about("the menu's buttons and pictures, each with a tween panel");
    t.field("LevelSelectPanel", &ButtonControllers::LevelSelectPanel).about("the level selection panel");
    t.field("GamePlayScreen", &ButtonControllers::GamePlayScreen).about("shown when a level is chosen");
    t.field("FadeObject", &ButtonControllers::FadeObject).about("the cover whose tween is toggled");
    t.field("LevelNameText", &ButtonControllers::LevelNameText).about("receives the chosen level's name");
    t.operation("BtnPlay", &ButtonControllers::BtnPlay)
        .about("goes from the main menu to the level selection");
    t.operation("BtnBack", &ButtonControllers::BtnBack)
        .about("goes from the level selection back to the main menu");
    t.operation("LevelLoader", &ButtonControllers::LevelLoader)
        .about("writes the level's name and shows the game screen under the cover");
    // LevelLoader, BtnPlay and BtnBack start these routines by the quoted names; renaming one
    // means changing both places.
    t.routine("MainMenu_To_LevelSelection", &ButtonControllers::MainMenu_To_LevelSelection)
        .about("closes the menu items under the cover and opens the level selection");
    t.routine("LevelSelection_To_MainMenu", &ButtonControllers::LevelSelection_To_MainMenu)
        .about("closes the level selection under the cover and opens the main menu");
    t.routine("LevelSelection_To_GamePlay", &ButtonControllers::LevelSelection_To_GamePlay)
        .about("hides the level selection and shows GamePlayScreen under the cover");
}

// One call closes the items and the next opens them: MainMenu_To_LevelSelection makes the first,
// LevelSelection_To_MainMenu the second.
void ButtonControllers::toggle_items() {
    for (size_t i = 0; i < MainMenuItems.size(); ++i)
        toggle_tween(*this, MainMenuItems[i], fmt::format("MainMenuItems[{}]", i));
}

void ButtonControllers::BtnPlay() {
    start_routine("MainMenu_To_LevelSelection");
}
void ButtonControllers::BtnBack() {
    start_routine("LevelSelection_To_MainMenu");
}

// The name is only shown, never used to pick a scene, and the routine does not receive it. A
// missing text is logged and the switch still goes ahead.
void ButtonControllers::LevelLoader(std::string levelName) {
    if (LevelNameText)
        LevelNameText->set_text(levelName);
    else
        si::log_warning("ButtonControllers on \"{}\": LevelNameText is not set", object().path());
    start_routine("LevelSelection_To_GamePlay");
}

// The items and the cover are toggled at 0 s, the cover again at 1 s, and the panels change places
// at 2 s.
si::Routine ButtonControllers::MainMenu_To_LevelSelection() {
    toggle_items();
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    set_active(*this, MainMenuPanel, "MainMenuPanel", false);
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", true);
}

// The panels change places first, at 0 s. The items are toggled only at 1 s, together with the
// cover's second toggle, which reverses the toggle they got on the way to the level selection.
si::Routine ButtonControllers::LevelSelection_To_MainMenu() {
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", false);
    set_active(*this, MainMenuPanel, "MainMenuPanel", true);
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    toggle_tween(*this, FadeObject, "FadeObject");
    toggle_items();
}

// No wait stands between the cover's second toggle and the panel change, so both happen in the
// same step at 1 s.
si::Routine ButtonControllers::LevelSelection_To_GamePlay() {
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    toggle_tween(*this, FadeObject, "FadeObject");
    set_active(*this, LevelSelectPanel, "LevelSelectPanel", false);
    set_active(*this, GamePlayScreen, "GamePlayScreen", true);
}

// ----- MainMenuNewOne -----

void MainMenuNewOne::describe(si::TypeBuilder<MainMenuNewOne>& t) {
    t.field("guiTexture1", &MainMenuNewOne::guiTexture1)
        .about("the full-screen picture, sized to the screen on the first frame");
    t.field("Global", &MainMenuNewOne::Global)
        .about("the template of the global object, made once if none exists");
    t.routine("LoadSubmenu", &MainMenuNewOne::LoadSubmenu)
        .about("waits 2 s, then loads the scene named submenu");
}

void MainMenuNewOne::on_first_frame() {
    if (guiTexture1) {
        // The pixel rectangle (0, 0, screen width, screen height), in the canvas's reference
        // pixels from the lower-left corner.
        float scale = 1.0f;
        // Without a canvas above the picture the scale stays 1, and screen pixels are used as they
        // are.
        if (auto* canvas = guiTexture1->object().get_component_in_parent<si::Canvas>())
            scale = canvas->scale_factor();
        si::Vec2 screen(float(world().app().screen_width()), float(world().app().screen_height()));
        // With both anchors at the parent's lower-left corner, the two offsets are measured from
        // that one point and so give the rectangle's corners directly.
        guiTexture1->anchor_min = si::Vec2(0.0f);
        guiTexture1->anchor_max = si::Vec2(0.0f);
        guiTexture1->offset_min = si::Vec2(0.0f);
        // A 1920 by 1080 screen at scale 1.5 gives 1280 by 720. A scale of zero or less counts as
        // 1, which avoids dividing by zero.
        guiTexture1->offset_max = screen / (scale > 0 ? scale : 1.0f);
    } else {
        si::log_warning("MainMenuNewOne on \"{}\": guiTexture1 is not set", object().path());
    }

    // The name is the only link to an object made earlier, so it has to match the one set below
    // exactly.
    global_.reset(world().find("Global(Clone)"));
    if (!global_) {
        if (!Global) {
            si::log_warning("MainMenuNewOne on \"{}\": Global (the template) is not set; no global object",
                            object().path());
        } else if (si::SceneObject* made =
                       Global->instantiate(world(), transform().position(), si::quat_identity())) {
            made->set_name("Global(Clone)");  // a later start finds it instead of making another
            global_.reset(made);
        }
    }
    // Started whether or not a global object was found or made, so a missing template does not
    // keep the player in this scene.
    start_routine("LoadSubmenu");
}

si::Routine MainMenuNewOne::LoadSubmenu() {
    co_await si::wait_seconds(2);
    world().scenes().load("submenu");
}

}  // namespace game
