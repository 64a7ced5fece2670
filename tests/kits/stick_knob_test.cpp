#include "kits/touch/stick_knob.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "kits/touch/on_screen_stick.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;

// A stick in the lower left quarter of a 1000 x 500 screen, radius 100, and its knob.
TEST(StickKnob, FollowsTheDragUpToItsReachAndReturnsToTheCentreOnRelease) {
    World w;
    Input& in = w.input();
    in.set_screen_size(1000, 500);
    auto& stick = w.create_object("Stick").add_component<OnScreenStick>();
    stick.area = Vec4(0, 0, 0.5f, 0.5f);
    stick.radius = 100;
    stick.dead_zone = 0;
    SceneObject& knob_object = w.create_object("Knob");
    auto& rt = knob_object.add_component<RectTransform>();
    auto& knob = knob_object.add_component<StickKnob>();
    knob.stick.reset(&stick);
    knob.reach = 40;

    struct Step {
        TouchPhase phase;
        Vec2 at;
        Vec2 knob;  // anchored position, reference pixels
    };
    const Step steps[] = {
        {TouchPhase::Began, {200, 100}, {0, 0}},
        {TouchPhase::Moved, {250, 100}, {20, 0}},    // half way
        {TouchPhase::Moved, {200, -200}, {0, -40}},  // far past the radius: held at the reach
        {TouchPhase::Ended, {200, -200}, {0, 0}},
    };
    for (const Step& s : steps) {
        in.touch_event(1, s.phase, s.at);
        w.step(kFrame);
        EXPECT_NEAR(rt.anchored_position().x, s.knob.x, 1e-3f);
        EXPECT_NEAR(rt.anchored_position().y, s.knob.y, 1e-3f);
    }
}

}  // namespace
}  // namespace si
