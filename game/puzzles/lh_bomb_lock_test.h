#pragma once
// The bomb close-up: a countdown, a beeper, coloured wires and a cutter, seen through a camera that
// turns around the bomb while the middle button is held. Each wire's hidden role (win, fail, timer)
// shows only through its colour, drawn at random each time; cut enough win wires to defuse it.
// It goes off when enough fail wires are cut, when the countdown runs out, or when the view is
// turned too fast for too long. The outcome goes to the lock container on `lockParent`.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/render/shader.h"
#include "engine/scene/fields.h"
#include "engine/ui/gui.h"

namespace game {

class LHContainer;

class LHbombLockTest : public si::Component {
public:
    static constexpr const char* kTypeName = "LHbombLockTest";

    // Editor-set fields.
    si::ObjectRef cameraObject;
    si::ObjectRef cutterObject;
    std::string cutterAnimation = "SnipSnip";
    si::ObjectRef timerObject;
    si::ObjectRef beeperObject;
    std::vector<si::ObjectRef> wires;
    int winWiresCount = 1, failWiresCount = 1, timerWiresCount = 1;
    int cutsToWin = 1;
    int cutsToFail = 1;
    float timerSpeedChange = 1.1f;
    float timeLeft = 99;
    float timerSpeed = 1;
    std::vector<si::Color> wireColors;
    // A symbol per colour, in the order of wireColors, shown on each wire's "Symbol" child so that
    // a colour-blind player can tell the colours apart; it travels with its colour in the shuffle.
    std::vector<std::string> wireSymbols;
    float rotateSpeed = 300;
    float rotateFailSpeed = 3;
    float rotateFailTime = 1;
    float wireCutTime = 1;
    si::ObjectRef lockParent;
    si::ObjectRef activator;
    si::AudioClipRef soundCut, soundBeep, soundFail, soundUnlock;
    si::GuiSkin GUISkin;

    // Runtime fields.
    si::ObjectRef thisTransform;
    si::ObjectRef currentWire;
    float beeperCount = 1;
    const si::Shader* highlightShader = nullptr;
    const si::Shader* tempShader = nullptr;
    float wireCutTimeCount = 0;
    bool isCuttingWire = false;
    int minutes = 0, seconds = 0;
    bool success = false, failure = false;
    std::string controlsType;

    static constexpr const char* kInstruction =
        "Click on a wire to cut it. Choose the correct color to disarm the bomb and be careful not to cut "
        "\nthe wrong "
        "wire. Hold the Middle Mouse Button to rotate the bomb and get a better view of the wires.";

    static void describe(si::TypeBuilder<LHbombLockTest>& t);

    void on_first_frame() override;
    void on_frame() override;
    void on_gui() override;

    void StartCutting();
    void Exit();
    si::Routine StopCutting(float delay);
    si::Routine HighlightObject(si::ObjectRef target, float beepTime);
    si::Routine MoveTo(si::ObjectRef movedObject, si::Vec3 targetPosition, float moveTime);
    si::Routine Unlock();
    si::Routine Fail();

    // The countdown as the display shows it: "01:39:0" for 99 s.
    static std::string CountdownText(float timeLeft);

private:
    void Countdown(float dt);
    void Beeper(float dt);
    void TurnView(float dt);
    void Point(float dt);
    void Cutting(float dt);
    void CutWire(si::SceneObject& wire);
    void SetTimerText(const std::string& text);
    void SetShader(si::SceneObject& target, const si::Shader* shader);
    void PlayOnce(const si::AudioClipRef& sound);
    void PlayCutter(float speed);
    LHContainer* Container() const;
};

// The shuffle of wires and colours: from the last entry down to the second, swap entry i with a
// uniform pick from [0, i - 1]. Entry i itself is never chosen, so (for two or more entries) the
// result is one single cycle and nothing stays in its place.
template <typename T>
void RandomizeBuiltinArray(std::vector<T>& items, si::Random& random) {
    for (int i = int(items.size()) - 1; i >= 1; --i) {
        const int j = random.range_int(0, i);
        std::swap(items[size_t(i)], items[size_t(j)]);
    }
}

}  // namespace game
