#pragma once
// The plug panel: tap a plug to lift it out of its slot, tap an empty slot to plug it in there.
// Solved when every plug sits in a slot marked "CorrectSlot" and no wire crosses another; each
// move to another slot costs one of `movesLeft`, and the last move that leaves it unsolved fails it.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"
#include "game/puzzles/tool_index.h"

namespace game {

struct Plug {
    si::ObjectRef connectsFrom;  // the movable plug
    si::ObjectRef connectsTo;    // the fixed other end of its wire
    static void describe(si::RecordBuilder<Plug>& r);
};

class LHPanelLock : public si::Component {
public:
    static constexpr const char* kTypeName = "LHPanelLock";

    // Editor-set fields.
    si::Ref<si::Camera> cameraObject;
    std::vector<Plug> plugs;
    si::Color colorSlotCorrect{0, 0, 0, 0};
    si::Color colorSlotWrong{0, 0, 0, 0};
    int movesLeft = 10;
    std::string requiredTool;
    si::AudioClipRef soundPlugOut, soundPlugIn, soundUnlock, soundFail;
    // The sentence the level-failed panel shows when the moves run out; empty leaves the level's
    // cause as it is. The container hands over its own when it has one.
    std::string failCause;

    // Runtime fields.
    si::ObjectRef currentSlot;
    si::ObjectRef currentPlug;
    bool success = false;
    bool failure = false;
    bool isMoving = false;
    si::ObjectRef lockParent;
    si::ObjectRef activator;
    std::string controlsType;

    // Written by the container; the panel itself does not use it.
    static int& toolIndex() { return ToolIndex<LHPanelLock>::of_current(); }

    static void describe(si::TypeBuilder<LHPanelLock>& t);

    void on_first_frame() override;
    void on_frame() override;

    void UpdateWires();
    void CheckSuccess();
    void PlugOut();
    si::Routine PlugIn(si::ObjectRef slot);
    si::Routine MoveTo(si::ObjectRef object, si::Vec3 target, float moveTime);
    si::Routine Unlock();
    si::Routine Fail();
    void Exit();

private:
    void PlayOnce(const si::AudioClipRef& sound);
    void SetMarkerColour(si::SceneObject& marker, si::Color colour);
};

}  // namespace game
