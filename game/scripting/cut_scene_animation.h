#pragma once
// Cut-scene steps that drive animation on their own object: set an animator's speed or a float
// parameter, freeze it after a while, hand playback over to other animators, slow a legacy clip,
// and open a menu item's tween after a delay. All waits are in scaled time.

#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace si {
class Animator;
}

namespace game {

// Sets the own animator's speed on its first frame; animation events call Initial and AnimStop.
class CutSceneAnimator : public si::Component {
public:
    static constexpr const char* kTypeName = "CutSceneAnimator";

    std::vector<si::Ref<si::Animator>> AnimToPlay;
    bool InitialAnim = false;
    float AnimSpeed = 0;  // playback speed factor

    static void describe(si::TypeBuilder<CutSceneAnimator>& t);
    void on_first_frame() override;

    void Initial();
    void AnimStop();
};

// Sets a float parameter of the own animator after a wait.
class CutSceneAnimEvent : public si::Component {
public:
    static constexpr const char* kTypeName = "CutSceneAnimEvent";

    std::string EventName;  // a float parameter of the own animator
    float Value = 0;
    float WaitTime = 0;  // seconds

    static void describe(si::TypeBuilder<CutSceneAnimEvent>& t);
    void on_first_frame() override;

    si::Routine ChangeEvent();
};

// Freezes the own animator (speed 0) after a wait; the speed stays 0 until something changes it.
class CutSceneStopAnim : public si::Component {
public:
    static constexpr const char* kTypeName = "CutSceneStopAnim";

    float TimeToStop = 0;  // seconds

    static void describe(si::TypeBuilder<CutSceneStopAnim>& t);
    void on_first_frame() override;

    si::Routine StopAnim();
};

// Toggles the tween panel on its own object `delay` seconds after the main menu started its
// "StartAnim" routine; it never starts the routine itself. Toggle is the only thing it asks of the
// tween kit, the same call the menu makes on items without a delay.
class AnimDelay : public si::Component {
public:
    static constexpr const char* kTypeName = "AnimDelay";

    float delay = 0;  // seconds

    static void describe(si::TypeBuilder<AnimDelay>& t);

    si::Routine StartAnim();
};

// Sets the playback speed of one legacy clip of the own animation on its first frame.
class animSpeed : public si::Component {
public:
    static constexpr const char* kTypeName = "animSpeed";

    float s = 0.2f;
    std::string clipName;

    static void describe(si::TypeBuilder<animSpeed>& t);
    void on_first_frame() override;
};

}  // namespace game
