#pragma once
// Cut-scene steps that switch scene objects: after a delay, when an animation event says the clip
// is over, or around a fade. Chains are built in the level data by activating objects that carry
// further steps; none of these knows about the others. All waits are in scaled time.

#include <vector>

#include "engine/scene/fields.h"

namespace game {

// Switches one object on after a delay. Its routine is called "Disable" although it activates.
class CutSceneActivater : public si::Component {
public:
    static constexpr const char* kTypeName = "CutSceneActivater";

    float Timer = 0;  // seconds
    si::ObjectRef ObjectToActivate;

    static void describe(si::TypeBuilder<CutSceneActivater>& t);
    void on_first_frame() override;

    si::Routine Disable();
};

// Switches its lists when an animation event at the end of a clip calls AnimEnd.
class CutSceneAnim : public si::Component {
public:
    static constexpr const char* kTypeName = "CutSceneAnim";

    std::vector<si::ObjectRef> ObjectToactivate;
    std::vector<si::ObjectRef> ObjectToDeactivate;

    static void describe(si::TypeBuilder<CutSceneAnim>& t);

    void AnimEnd();
};

// Every time it is enabled: shows FadeIn for 2 s, switches its lists as FadeIn goes and FadeOut
// comes, and 2 s later switches its own object off (FadeOut stays on).
class CutSceneFade : public si::Component {
public:
    static constexpr const char* kTypeName = "CutSceneFade";

    si::ObjectRef FadeIn;
    si::ObjectRef FadeOut;
    std::vector<si::ObjectRef> ObjectToactivate;
    std::vector<si::ObjectRef> ObjectToDeactivate;

    static constexpr double kFadeSeconds = 2;

    static void describe(si::TypeBuilder<CutSceneFade>& t);
    void on_enabled() override;

    si::Routine Activate();
};

}  // namespace game
