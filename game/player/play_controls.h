#pragma once
// The play controls' hub, on the HUD group that holds the on-screen sticks and buttons: the
// buttons call its operations, which reach the player found by its tag when pressed (a template
// copy cannot name the level's player). While its object is shown and the game runs, the pointer
// is locked for mouse look; any panel that hides the HUD or stops time releases it.

#include "engine/scene/fields.h"

namespace game {

class PlayControls : public si::Component {
public:
    static constexpr const char* kTypeName = "PlayControls";

    bool lock_pointer = true;
    bool flashlight_button = false;  // shows the child Btn_Flashlight, for levels with a flashlight

    static void describe(si::TypeBuilder<PlayControls>& t);
    void Crouch();
    void Throw();
    void Flashlight();

    void on_first_frame() override;
    void on_frame() override;
    void on_disabled() override;

private:
    si::SceneObject* player() const;
    bool locked_ = false;
};

}  // namespace game
