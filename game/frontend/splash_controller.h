#pragma once
// The two timed screens before the main menu. In splash mode (launch scene) it shows the splash,
// covers it and loads the menu scene, asking for its main menu. In loading mode (on the menu's
// loading panel) each time the panel is shown it waits, covers the screen, swaps the loading panel
// for the main menu panel and plays the main menu's opening animation. All waits are scaled.

#include "engine/scene/fields.h"

namespace game {

class SplashController : public si::Component {
public:
    static constexpr const char* kTypeName = "SplashController";

    // Editor-set fields, in declared order.
    si::ObjectRef PreviousPanel;  // loading mode: the loading panel, hidden at the end
    si::ObjectRef CurrentPanel;   // loading mode: the main menu panel (with a MainMenuAnim)
    si::ObjectRef FadeObject;     // the cover whose tween is toggled
    bool isSplash = false;

    static void describe(si::TypeBuilder<SplashController>& t);
    void on_enabled() override;

    si::Routine Splash();
    si::Routine LoadScreen();

private:
    void destroy_chartboost_timer();
};

// Keeps its scene object alive across scene loads.
class DontDestroy : public si::Component {
public:
    static constexpr const char* kTypeName = "DontDestroy";
    void on_first_frame() override;
};

}  // namespace game
