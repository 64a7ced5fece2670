#pragma once
// A frame-rate readout: "FPS is : " and the rate from a smoothed frame time (each frame moves it a
// tenth of the way to the new frame time), in the general 7-digit number format.

#include <string>

#include "engine/scene/fields.h"

namespace si {
class Text;
}

namespace game {

class FPSDisplay : public si::Component {
public:
    static constexpr const char* kTypeName = "FPSDisplay";

    static constexpr float kSmoothing = 0.1f;

    float deltaTime = 0;  // smoothed frame time, seconds
    float fps = 0;
    si::Ref<si::Text> DisplayText;

    static void describe(si::TypeBuilder<FPSDisplay>& t);
    void on_frame() override;

    // "FPS is : 59.88024".
    static std::string readout(float fps);
};

}  // namespace game
