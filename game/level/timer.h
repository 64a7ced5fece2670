#pragma once
// A level's countdown in whole seconds, shown as minutes:seconds on a HUD text. It starts on its
// first frame; when the time is up and the level has not ended it switches its two lists once.
// Stopping it shows the seconds left as the score.

#include <vector>

#include "engine/scene/fields.h"

namespace si {
class Text;
}

namespace game {

class Timer : public si::Component {
public:
    static constexpr const char* kTypeName = "Timer";

    // Fields, in declared order; `time` and `GameEnd` are not editor-set.
    si::Ref<si::Text> text;
    int startTime = 0;
    int time = 0;  // seconds left
    std::vector<si::ObjectRef> ObjectsToActivate;
    std::vector<si::ObjectRef> ObjectsToDeActivate;
    bool GameEnd = false;

    static void describe(si::TypeBuilder<Timer>& t);
    void on_first_frame() override;

    void StartTimer();
    void StopTimer();
    void EndTime();
    si::Routine timer();

    // "1:5" for 65 seconds, "0:59" for 59: plain decimals, no leading zeros.
    static std::string clock_text(int seconds);

private:
    void write(std::string value);
};

}  // namespace game
