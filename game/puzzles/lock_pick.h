#pragma once
// The lock-pick close-up: swipe the top half of the screen to set the pick's angle, hold a finger
// on the bottom half to turn the cylinder. Inside a hidden window around the sweet spot the
// cylinder turns all the way; in a band on each side only part of the way; elsewhere it sticks and
// the pick wears out. Broken picks come out of the player's LHInventory; the last one fails the lock.
//
// Two presentations share the puzzle: CustomLHLock (placed in a level, immediate-mode texts and an
// Abort button) and LHLock (made by a lock container, texts in three UI texts).

#include <string>

#include "engine/animation/animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/fields.h"
#include "engine/ui/text.h"
#include "game/puzzles/tool_index.h"

namespace game {

class LHContainer;
struct Inventory;

class LockPickPuzzle : public si::Component {
public:
    static constexpr const char* kTypeName = "LockPickPuzzle";

    // Editor-set fields.
    si::ObjectRef lockpick;
    float lockpickHealth = 100;
    float breakSpeed = 1;
    float rotateRange = 90;
    float sweetspot = 0;
    float sweetspotRange = 20;
    float sweetspotFalloff = 10;
    float unlockSpeed = 1;
    float delayAfterBreak = 1;
    float jitter = 1;
    bool randomSweetspot = true;
    si::AudioClipRef soundTurn, soundStuck, soundBreak, soundUnlock, soundFail;
    si::Vec4 abortRect{0, 0, 100, 50};  // x, y, width, height in GUI pixels from the top left
    std::string abortText = "Abort";
    si::Vec4 pickHealthRect{0, 50, 100, 50};
    std::string pickHealthText = "Bobbypin Health: ";
    si::Vec4 picksLeftRect{0, 100, 100, 50};
    std::string picksLeftText = "Bobbypins Left: ";
    std::string descriptionMobile =
        "Swipe the top of the screen to rotate the pick, and then touch the bottom of the screen to turn\n "
        "the lock "
        "cylinder. Try to find the sweetspot for the pick or the pick will break.";
    si::ObjectRef lockParent;
    si::ObjectRef activator;

    // Runtime fields.
    int lockState = 0;  // 0 intro, 1 picking, 2 pick breaking, 3 opening
    float lockpickHealthCount = 0;
    float rotateTarget = 0;
    float unlockProgress = 0;  // seconds of the "Unlock" clip
    int angleFix = 360;
    int touchLockpickIndex = -1;
    int touchUnlockIndex = -1;
    std::string controlsType;

    static void describe(si::TypeBuilder<LockPickPuzzle>& t);

    void Exit();

    void on_first_frame() override;
    void on_frame() override;

    si::Routine BreakLockpick();
    si::Routine Unlock();
    si::Routine Fail();

    // The rounded health percentage the labels show (halves go to the even number).
    int HealthPercent() const;
    // The count of the activator's inventory entry this puzzle uses; 0 when there is none.
    int PicksLeft();

protected:
    // What the two presentations do differently.
    virtual int& RequiredToolIndex() = 0;
    virtual void FirstFramePresentation() = 0;
    virtual void ShowTexts() {}
    virtual bool LogsWin() const = 0;
    virtual double DestroyDelay() const = 0;

private:
    void CheckTouch();
    void RotateCylinder();
    void UnlockProgress();
    void BreakProgress();
    void PlayLoop(const si::AudioClipRef& sound);
    void SetPickRotation(si::Vec3 euler);
    float RotateTargetFrom(float x) const;
    double UnlockLength();
    Inventory* ToolEntry();
    LHContainer* Container() const;
    si::AudioSource* Audio();

    bool warnedAudio_ = false;
    bool warnedInventory_ = false;
};

class CustomLHLock : public LockPickPuzzle {
public:
    static constexpr const char* kTypeName = "CustomLHLock";
    static void describe(si::TypeBuilder<CustomLHLock>& t);
    static int& requiredToolIndex() { return ToolIndex<CustomLHLock>::of_current(); }

    void on_gui() override;

protected:
    int& RequiredToolIndex() override { return requiredToolIndex(); }
    void FirstFramePresentation() override;
    bool LogsWin() const override { return true; }
    double DestroyDelay() const override { return 0; }
};

class LHLock : public LockPickPuzzle {
public:
    static constexpr const char* kTypeName = "LHLock";
    std::string requiredTool;  // read by the container that makes this puzzle
    si::Ref<si::Text> Txt_PinLeft;
    si::Ref<si::Text> Txt_PinHealth;
    si::Ref<si::Text> Txt_Instruction;

    static void describe(si::TypeBuilder<LHLock>& t);
    static int& requiredToolIndex() { return ToolIndex<LHLock>::of_current(); }

protected:
    int& RequiredToolIndex() override { return requiredToolIndex(); }
    void FirstFramePresentation() override;
    void ShowTexts() override;
    bool LogsWin() const override { return false; }
    double DestroyDelay() const override { return 2; }
};

}  // namespace game
