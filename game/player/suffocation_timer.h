#pragma once
// The breath timer. Enabled when the player is somewhere without air, it counts whole seconds
// down on a HUD text as "MM : SS" and hurts the player in ten equal steps over the countdown.
// One second after showing 00 : 00 it hides itself and the in-level HUD. Disabled, it keeps the
// seconds it reached; enabled again, it goes on from there. A level end stops both chains after
// their current step.

#include <string>

#include "engine/scene/fields.h"

namespace si {
class Text;
}

namespace game {

class Suffocation_Timer : public si::Component {
public:
    static constexpr const char* kTypeName = "Suffocation_Timer";

    static constexpr int kDamageStep = 10;  // health points per step
    static constexpr int kDamageSteps = 10;

    si::Ref<si::Text> Timer_Text;
    int TimeRemaining = 0;  // seconds left
    int Damage_Time = 0;    // seconds between two damage steps; set when enabled

    static void describe(si::TypeBuilder<Suffocation_Timer>& t);
    void on_enabled() override;

    si::Routine Timer_();
    si::Routine Give_Damage();

    // "01 : 05" for 65 seconds; minutes and seconds each at least two digits.
    static std::string clock_text(int seconds);

private:
    void hide_hud();
    bool warned_player_ = false;
};

}  // namespace game
