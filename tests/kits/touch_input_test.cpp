/*
 * Feeds touches, pointer moves and keys into a world's input, steps the world, and checks what the
 * on-screen sticks and the TouchInput queries then report. A stick takes a finger that goes down
 * inside its area, measures the drag from that point and turns it into axis values from -1 to 1.
 * TouchInput adds the sticks' values to the keys' under each axis name. Events must come before
 * the step that is to see them, because the sticks take up new input as the world steps.
 */
#include "kits/touch/touch_input.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "kits/touch/on_screen_stick.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;

// A 1000 x 500 screen; the left stick takes the lower left quarter (0..500 x 0..250), radius 100.
struct Sticks : ::testing::Test {
    // The input reference and the left stick are both made from the world, so it has to be
    // declared first. The screen size is set only after the stick exists, which works because the
    // area is given as fractions of the screen.
    World w;
    Input& in = w.input();
    OnScreenStick& left = make("Left", Vec4(0, 0, 0.5f, 0.5f));
    Sticks() { in.set_screen_size(1000, 500); }
    // Gives the sticks a shared radius and dead zone, so the expected values in the tests can be
    // worked out from the drag alone.
    OnScreenStick& make(std::string name, Vec4 area) {
        auto& s = w.create_object(std::move(name)).add_component<OnScreenStick>();
        s.area = area;
        s.radius = 100;
        s.dead_zone = 0.2f;
        return s;
    }
    // Sends one event and runs one frame. Tests that need two fingers in the same frame send the
    // events themselves and step once.
    void touch(int finger, TouchPhase phase, Vec2 at) {
        in.touch_event(finger, phase, at);
        w.step(kFrame);
    }
};

struct DragCase {
    Vec2 offset;  // from where the touch began
    Vec2 expected;
};

class StickDrag : public Sticks, public ::testing::WithParamInterface<DragCase> {};

TEST_P(StickDrag, AxesFollowTheDragFromWhereItBegan) {
    Vec2 start(200, 100);
    touch(1, TouchPhase::Began, start);
    EXPECT_TRUE(left.is_held());
    // The touch is not at the centre of the area, (250, 125), yet the value is zero, since the
    // drag counts from where the finger went down.
    EXPECT_EQ(left.value(), Vec2(0.0f));
    touch(1, TouchPhase::Moved, start + GetParam().offset);
    EXPECT_NEAR(left.horizontal(), GetParam().expected.x, 1e-4f);
    EXPECT_NEAR(left.vertical(), GetParam().expected.y, 1e-4f);
    EXPECT_NEAR(left.axis("Horizontal"), GetParam().expected.x, 1e-4f);
    // A name that is not one of the stick's two axes gives zero.
    EXPECT_EQ(left.axis("Jump"), 0.0f);
    // Still held in later frames with no news from the finger.
    w.step(kFrame);
    EXPECT_NEAR(left.horizontal(), GetParam().expected.x, 1e-4f);
}

// The dead zone applies to the length of the drag, not to each axis, and the rest is rescaled to
// run from 0 at its edge to 1 at the full radius. For (300, 400) the length of 500 is cut to the
// radius of 100, leaving (0.6, 0.8).
INSTANTIATE_TEST_SUITE_P(
    Touch, StickDrag,
    ::testing::Values(DragCase{Vec2(100, 0), Vec2(1, 0)},            // the full radius
                      DragCase{Vec2(0, -250), Vec2(0, -1)},          // beyond it, held to the edge
                      DragCase{Vec2(10, 10), Vec2(0, 0)},            // inside the dead zone (0.14 < 0.2)
                      DragCase{Vec2(60, 0), Vec2(0.5f, 0)},          // (0.6 - 0.2) / (1 - 0.2)
                      DragCase{Vec2(300, 400), Vec2(0.6f, 0.8f)}));  // a diagonal stays on the unit circle

TEST_F(Sticks, ATouchKeepsSteeringOutsideTheAreaAndReleaseGivesZero) {
    touch(3, TouchPhase::Began, Vec2(450, 200));
    touch(3, TouchPhase::Moved, Vec2(900, 450));  // far outside the area
    // The drag of (450, 250) is about 515 pixels long, so it is held to length 1 with its
    // direction kept.
    EXPECT_NEAR(glm::length(left.value()), 1.0f, 1e-4f);
    EXPECT_GT(left.horizontal(), 0.0f);
    touch(3, TouchPhase::Ended, Vec2(900, 450));
    EXPECT_FALSE(left.is_held());
    EXPECT_EQ(left.value(), Vec2(0.0f));
}

TEST_F(Sticks, OnlyATouchThatBeganInsideTakesTheStickAndEachFingerDrivesOne) {
    OnScreenStick& right = make("Right", Vec4(0.5f, 0, 0.5f, 0.5f));
    right.horizontal_axis = "Turn";
    touch(1, TouchPhase::Began, Vec2(700, 400));  // above both areas
    touch(1, TouchPhase::Moved, Vec2(200, 100));  // moving into one does not take it
    EXPECT_FALSE(left.is_held());
    EXPECT_FALSE(right.is_held());

    // Both fingers go down before a single step, so the sticks must sort out two new touches in
    // the same frame.
    in.touch_event(2, TouchPhase::Began, Vec2(100, 100));
    in.touch_event(4, TouchPhase::Began, Vec2(800, 100));
    w.step(kFrame);
    EXPECT_EQ(left.finger(), 2);
    EXPECT_EQ(right.finger(), 4);
    in.touch_event(2, TouchPhase::Moved, Vec2(100, 200));
    in.touch_event(4, TouchPhase::Moved, Vec2(700, 100));
    w.step(kFrame);
    EXPECT_NEAR(left.vertical(), 1.0f, 1e-4f);
    EXPECT_NEAR(right.horizontal(), -1.0f, 1e-4f);
    EXPECT_NEAR(TouchInput::axis("Turn"), -1.0f, 1e-4f);  // the right stick's own name
    EXPECT_NEAR(TouchInput::axis("Vertical"), 1.0f, 1e-4f);
    // The left finger moved straight up, so it adds nothing sideways either.
    EXPECT_EQ(TouchInput::axis("Horizontal"), 0.0f);  // the right stick no longer feeds it
}

TEST_F(Sticks, APointerDragWithTheMainButtonWorksLikeATouch) {
    in.pointer_position(Vec2(100, 100));
    in.pointer_button(0, true);
    w.step(kFrame);
    EXPECT_EQ(left.finger(), OnScreenStick::kPointer);
    // Moves 100 pixels down, the full radius, while the button stays pressed.
    in.pointer_position(Vec2(100, 0));
    w.step(kFrame);
    EXPECT_NEAR(left.vertical(), -1.0f, 1e-4f);
    in.pointer_button(0, false);
    w.step(kFrame);
    EXPECT_EQ(left.value(), Vec2(0.0f));
    // A press outside the area takes nothing.
    in.pointer_position(Vec2(900, 100));
    in.pointer_button(0, true);
    w.step(kFrame);
    EXPECT_FALSE(left.is_held());
}

TEST_F(Sticks, KeysAndSticksAddUpWithinMinusOneToOne) {
    struct Case {
        Key key;
        float drag_x;  // pixels right of where the touch began
        float expected;
    };
    // A drag of 60 pixels is worth 0.5 once the dead zone is taken off, and one of -100 is worth
    // -1. So LeftArrow gives -1 - 1 = -2, clamped to -1, while D gives 1 - 1 = 0.
    const Case cases[] = {
        {Key::D, 60, 1.0f},   // 1 + 0.5, clamped
        {Key::A, 60, -0.5f},  // -1 + 0.5
        {Key::None, 60, 0.5f}, {Key::LeftArrow, -100, -1.0f}, {Key::D, -100, 0.0f},
    };
    int finger = 10;
    for (const Case& c : cases) {
        if (c.key != Key::None) in.key_event(c.key, true);
        touch(finger, TouchPhase::Began, Vec2(200, 100));
        touch(finger, TouchPhase::Moved, Vec2(200 + c.drag_x, 100));
        EXPECT_NEAR(TouchInput::axis("Horizontal"), c.expected, 1e-4f) << key_name(c.key) << " " << c.drag_x;
        // The form that is given a world must agree with the one that is not.
        EXPECT_NEAR(TouchInput::axis(w, "Horizontal"), c.expected, 1e-4f);
        touch(finger, TouchPhase::Ended, Vec2(200 + c.drag_x, 100));
        if (c.key != Key::None) in.key_event(c.key, false);
        // This step lets the key's release take effect before the next case, which also uses a new
        // finger number.
        w.step(kFrame);
        ++finger;
    }
    // A disabled stick adds nothing.
    touch(finger, TouchPhase::Began, Vec2(200, 100));
    touch(finger, TouchPhase::Moved, Vec2(300, 100));
    // The finger is still down and no frame runs before the query, so disabling has to take effect
    // at once.
    left.set_enabled(false);
    EXPECT_EQ(TouchInput::axis("Horizontal"), 0.0f);
}

TEST_F(Sticks, KeyQueriesTellHeldAndWentDownThisFrame) {
    in.key_event(Key::Return, true);
    w.step(kFrame);
    EXPECT_TRUE(TouchInput::key(Key::Return));
    EXPECT_TRUE(TouchInput::key_down(Key::Return));
    // With no new event the key remains held, but the frame in which it went down is over.
    w.step(kFrame);
    EXPECT_TRUE(TouchInput::key(Key::Return));
    EXPECT_FALSE(TouchInput::key_down(Key::Return));
    in.key_event(Key::Return, false);
    w.step(kFrame);
    EXPECT_FALSE(TouchInput::key(Key::Return));
    EXPECT_TRUE(TouchInput::key_up(Key::Return));
}

TEST_F(Sticks, AStickInTheUiTakesItsAreaFromItsRectTransform) {
    SceneObject& o = w.create_object("UiStick");
    auto& rt = o.add_component<RectTransform>();
    rt.anchor_min = Vec2(0.8f, 0.8f);  // the top right corner of the screen
    rt.anchor_max = Vec2(1.0f, 1.0f);
    auto& s = o.add_component<OnScreenStick>();
    s.radius = 50;
    s.dead_zone = 0;
    // Anchors at 0.8 of a 1000 x 500 screen put the corner at (800, 400). The area is read before
    // any frame has run.
    Rect area = s.screen_area();
    EXPECT_NEAR(area.x, 800, 1e-3f);
    EXPECT_NEAR(area.y, 400, 1e-3f);
    touch(7, TouchPhase::Began, Vec2(900, 450));
    touch(7, TouchPhase::Moved, Vec2(925, 450));
    EXPECT_TRUE(s.is_held());
    EXPECT_FALSE(left.is_held());
    // A drag of 25 pixels over a radius of 50, with no dead zone, gives 0.5.
    EXPECT_NEAR(s.horizontal(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace si
