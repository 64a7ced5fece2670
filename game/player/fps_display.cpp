#include "game/player/fps_display.h"

#include <fmt/format.h>

#include "engine/scene/world.h"
#include "engine/ui/text.h"

namespace game {

void FPSDisplay::describe(si::TypeBuilder<FPSDisplay>& t) {
    t.required("DisplayText", &FPSDisplay::DisplayText).about("where the frame rate is written");
}

std::string FPSDisplay::readout(float rate) {
    return fmt::format("FPS is : {:.7g}", rate);
}

void FPSDisplay::on_frame() {
    // The real frame time: with scaled time the readout would fall to nothing (and divide by zero)
    // while the game is paused.
    const float dt = float(world().time().unscaled_delta_time());
    deltaTime = deltaTime + (dt - deltaTime) * kSmoothing;
    fps = deltaTime > 0 ? 1 / deltaTime : 0;
    if (DisplayText) DisplayText->set_text(readout(fps));
}

}  // namespace game
