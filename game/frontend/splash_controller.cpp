/*
 * Runs one of two timed sequences whenever the component is enabled, chosen by isSplash. Both
 * wait, toggle the cover, wait again, remove the ChartboostTimer object and toggle the cover back.
 * One then loads the menu scene, while the other swaps two panels in the current scene and starts
 * the menu's opening animation.
 */
#include "game/frontend/splash_controller.h"

#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "game/frontend/frontend_util.h"
#include "game/frontend/main_menu.h"
#include "game/level/game_manager.h"
#include "game/level/progress.h"

namespace game {

void SplashController::describe(si::TypeBuilder<SplashController>& t) {
    t.field("PreviousPanel", &SplashController::PreviousPanel)
        .about("loading mode: the panel to hide (the loading panel)");
    t.field("CurrentPanel", &SplashController::CurrentPanel)
        .about("loading mode: the panel to show (the main menu panel, carrying a MainMenuAnim)");
    t.field("FadeObject", &SplashController::FadeObject).about("the cover whose tween is toggled");
    t.field("isSplash", &SplashController::isSplash)
        .about("on: splash mode (then the main menu scene loads); off: loading mode");
    t.routine("Splash", &SplashController::Splash).about("waits 10 s, fades, and loads the main menu scene");
    t.routine("LoadScreen", &SplashController::LoadScreen)
        .about("waits 10 s, fades, and swaps PreviousPanel for CurrentPanel, opening its menu");
}

// Every enable starts a full run; deactivation ends the routine, so a later enable starts over.
void SplashController::on_enabled() {
    start_routine(isSplash ? "Splash" : "LoadScreen");
}

// Inactive objects are searched too. Finding none is a normal outcome and does nothing, so both
// routines can call this unconditionally.
void SplashController::destroy_chartboost_timer() {
    if (si::SceneObject* timer = world().find_including_inactive("ChartboostTimer")) world().destroy(*timer);
}

// The cover is toggled at 10 s; its second toggle and the scene load both come at 12 s.
si::Routine SplashController::Splash() {
    co_await si::wait_seconds(10);
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(2);
    destroy_chartboost_timer();
    toggle_tween(*this, FadeObject, "FadeObject");
    // Written to the shared state before the load, so that the value is in place when the menu
    // scene starts up.
    GameManager::shared().MenuScreen = "MainMenu";
    world().scenes().load(kMenuScene);
}

si::Routine SplashController::LoadScreen() {
    co_await si::wait_seconds(10);
    toggle_tween(*this, FadeObject, "FadeObject");
    co_await si::wait_seconds(1);
    toggle_tween(*this, FadeObject, "FadeObject");
    destroy_chartboost_timer();
    set_active(*this, PreviousPanel, "PreviousPanel", false);
    // The panel is switched on before its menu animation is started below, which runs routines on
    // the panel's items.
    set_active(*this, CurrentPanel, "CurrentPanel", true);
    // The panel is dereferenced from here on, so an unset one ends the routine.
    if (!CurrentPanel) co_return;
    if (auto* anim = CurrentPanel->get_component<MainMenuAnim>())
        anim->MainMenuOpenAnim();
    else
        si::log_warning("SplashController on \"{}\": CurrentPanel \"{}\" has no MainMenuAnim",
                        object().path(), CurrentPanel->path());
}

void DontDestroy::on_first_frame() {
    world().keep_across_loads(object());
}

}  // namespace game
