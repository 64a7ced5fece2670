#pragma once
// The thing a lock guards (a door, a box). It shows "Locked Door" / "Open Door" while the player
// stands in its trigger volume; a short tap then creates the lock puzzle from its template and
// hands it this container and the player, or, once unlocked, sends the unlock messages by name.
// Puzzles report back: success clears `locked` and calls Activate, failure calls FailActivate.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/physics/collider.h"
#include "engine/scene/fields.h"
#include "engine/scene/object_template.h"
#include "engine/ui/gui.h"

namespace game {

struct ActivateFunctions {
    si::ObjectRef Reciever;
    std::string FunctionName;
    static void describe(si::RecordBuilder<ActivateFunctions>& r);
};

struct FailFunctions {
    si::ObjectRef reciever;
    std::string functionName;
    static void describe(si::RecordBuilder<FailFunctions>& r);
};

// The puzzle kinds the container knows on its template, in the order it looks for them.
enum class LockKind { None, LockPick, PanelLock };

class LHContainer : public si::Component {
public:
    static constexpr const char* kTypeName = "LHContainer";

    // Editor-set fields.
    si::TemplateRef lockObj;
    bool locked = true;
    si::GuiSkin guiSkin;
    std::string lockedCaption = "Locked Door";
    std::string unlockedCaption = "Open Door";
    float captionWidth = 300;
    float captionHeight = 100;
    si::AudioClipRef soundLocked;
    si::AudioClipRef soundActivate;
    std::string activateButton = "Fire1";
    std::vector<ActivateFunctions> activateFunctions;
    std::vector<FailFunctions> failFunctions;
    std::string activateAnimation = "Take 001";
    std::string failCause;  // handed to a plug panel it creates; empty: the panel's own

    // Runtime fields.
    si::ObjectRef activator;
    bool activatorDetected = false;
    std::string requiredTool;
    std::string controlsType;
    double timeSinceTap = 0;

    static void describe(si::TypeBuilder<LHContainer>& t);

    void Activate();
    void FailActivate();
    void ManualActivate() { activatorDetected = true; }
    void AnimateContainer();
    bool CheckRequiredTool();

    void on_first_frame() override;
    void on_frame() override;
    void on_trigger_enter(si::Collider& other) override;
    void on_trigger_leave(si::Collider& other) override;
    void on_gui() override;

    LockKind lock_kind() const { return lockKind_; }

private:
    void PlayLocked();
    void SetToolIndex(int index);

    LockKind lockKind_ = LockKind::None;
};

// The first recognised puzzle component of a template's object, and its `requiredTool`.
LockKind find_lock_kind(const si::Value& object, std::string* required_tool);

}  // namespace game
