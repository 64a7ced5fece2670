/*
 * Enters ten front-end component types in the global type registry with one call.
 */
#include "game/frontend/frontend_types.h"

#include "engine/scene/fields.h"
#include "game/frontend/exit.h"
#include "game/frontend/home_button_controllers.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/splash_controller.h"

namespace game {

void register_frontend_types() {
    auto& r = si::TypeRegistry::global();
    r.add<SplashController>();
    r.add<DontDestroy>();
    r.add<HomeButtonControllers>();
    r.add<LevelChecker>();
    r.add<Level_s>();
    r.add<MainMenuAnim>();
    r.add<Privacy_Policy>();
    r.add<ButtonControllers>();
    r.add<MainMenuNewOne>();
    // Inside namespace game this name means the dialog class, which hides the C library function
    // of the same name.
    r.add<exit>();
}

}  // namespace game
