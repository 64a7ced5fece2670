/*
 * Feeds pointer, touch and key input to a World and checks what the immediate-mode Gui makes of
 * it: the events on_gui receives, when button() reports a press, and which draw commands remain.
 * Input given to w.input() between steps is handled in the next step, where on_gui runs once per
 * event. Panel makes its label, button and texture calls in every one of those passes and notes
 * events and presses for the tests to read after frame(). Input positions count from the bottom
 * left and GUI positions from the top left, so they are flipped on the way in.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/gui.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;

const char* event_name(GuiEventType e) {
    switch (e) {
        case GuiEventType::Layout:
            return "Layout";
        case GuiEventType::Repaint:
            return "Repaint";
        case GuiEventType::MouseDown:
            return "MouseDown";
        case GuiEventType::MouseUp:
            return "MouseUp";
        case GuiEventType::KeyDown:
            return "KeyDown";
        case GuiEventType::KeyUp:
            return "KeyUp";
    }
    return "?";
}

// Draws a label, a button and a texture each GUI event, and notes what it saw.
class Panel : public Component {
public:
    static constexpr const char* kTypeName = "TestGuiPanel";
    Rect button_rect{10, 10, 100, 50};  // GUI pixels, top left
    // May be null: the draw_texture call then records no command.
    const RenderTexture* texture = nullptr;
    const Material* material = nullptr;
    std::vector<std::string> events;
    int presses = 0;

    void on_gui() override {
        Gui& gui = Gui::current();
        std::string e = event_name(gui.event_type());
        if (gui.event_type() == GuiEventType::KeyDown) {
            e += ':';
            e += key_name(gui.key());
        }
        events.push_back(e);
        // Set before label(), because the command takes the size in force when it is recorded. The
        // button's size is a separate field and keeps its default.
        gui.skin().label_font_size = 30;
        gui.label({0, 600, 1280, 120}, "Hold the middle button");
        // True just in the pass where a press ends inside the rect, so presses counts completed
        // clicks and not passes or frames held.
        if (gui.button(button_rect, "Abort")) ++presses;
        gui.draw_texture({1024, 36, 230, 202}, texture, material);
    }
};

struct UiGui : ::testing::Test {
    World w;
    Panel* panel = nullptr;
    void SetUp() override {
        // Makes sure the Gui exists: tests below dereference system_if_present<Gui>() without a
        // check.
        w.system<Gui>();
        panel = &w.create_object("Lock").add_component<Panel>();
        // The height must match the 720 used in the flips of pointer_at and the touch test.
        w.input().set_screen_size(1280, 720);
    }
    // A point given in GUI pixels (top left), fed as the pointer (bottom left).
    void pointer_at(Vec2 gui) { w.input().pointer_position(flip_point_y(gui, 720)); }
    // Clears events so they hold one step's passes; presses is left alone and adds up over frames.
    void frame() {
        panel->events.clear();
        w.step(kFrame);
    }
};

TEST_F(UiGui, EachFrameRunsLayoutThenOneEventPerPointerOrKeyChangeThenRepaint) {
    frame();
    EXPECT_EQ(panel->events, (std::vector<std::string>{"Layout", "Repaint"}));
    pointer_at({50, 30});
    w.input().pointer_button(0, true);
    w.input().key_event(Key::Return, true);
    frame();
    // The pointer has moved as well, but a move alone brings no event of its own.
    EXPECT_EQ(panel->events, (std::vector<std::string>{"Layout", "MouseDown", "KeyDown:Return", "Repaint"}));
    w.input().pointer_button(0, false);
    w.input().touch_event(3, TouchPhase::Began, {5, 5});
    frame();
    // A touch that begins arrives as a MouseDown, just like a pressed button.
    EXPECT_EQ(panel->events, (std::vector<std::string>{"Layout", "MouseUp", "MouseDown", "Repaint"}));
}

struct PressCase {
    const char* name;
    Vec2 down;  // GUI pixels
    Vec2 up;
    // When true, down and up are fed before the same step and the up position is not used.
    bool same_frame;
    int presses;
};

TEST_F(UiGui, AButtonReportsAPressOnceWhenItEndsInsideAfterStartingInside) {
    // The button covers x 10 to 110 and y 10 to 60, with the far edges excluded, so y 60 is
    // already outside.
    const PressCase cases[] = {
        {"InsideInside", {50, 30}, {60, 40}, false, 1},
        {"InsideInsideOneFrame", {50, 30}, {50, 30}, true, 1},
        {"InsideOutside", {50, 30}, {500, 500}, false, 0},
        {"OutsideInside", {500, 500}, {50, 30}, false, 0},
        // Just below the rect in GUI terms (y grows downwards): outside.
        {"BelowTheBottomEdge", {50, 60}, {50, 60}, false, 0},
    };
    for (const PressCase& c : cases) {
        panel->presses = 0;
        pointer_at(c.down);
        w.input().pointer_button(0, true);
        if (!c.same_frame) {
            frame();
            frame();  // held: nothing new
            EXPECT_EQ(panel->presses, 0) << c.name;
            pointer_at(c.up);
        }
        w.input().pointer_button(0, false);
        frame();
        // Two further frames after the release show that a press is not reported a second time.
        frame();
        frame();
        EXPECT_EQ(panel->presses, c.presses) << c.name;
    }
}

TEST_F(UiGui, ATouchPressesAButtonAtItsFlippedPosition) {
    // GUI y 30 becomes 720 - 30 = 690 from the bottom. Fed without the flip, the touch would land
    // near the lower edge and miss the button.
    w.input().touch_event(0, TouchPhase::Began, flip_point_y({50, 30}, 720));
    frame();
    w.input().touch_event(0, TouchPhase::Ended, flip_point_y({55, 35}, 720));
    frame();
    frame();
    EXPECT_EQ(panel->presses, 1);
}

TEST_F(UiGui, DrawCommandsAreRecordedInRepaintOnlyAndReplacedEachFrame) {
    // Only the addresses matter: they are compared as pointers and must not be dereferenced as a
    // texture or material.
    int texture_storage = 0, material_storage = 0;
    panel->texture = reinterpret_cast<const RenderTexture*>(&texture_storage);
    panel->material = reinterpret_cast<const Material*>(&material_storage);
    Gui& gui = *w.system_if_present<Gui>();

    pointer_at({50, 30});
    w.input().pointer_button(0, true);
    frame();  // Layout, MouseDown and Repaint: three passes, one set of commands
    // Read before the next frame() call, since that replaces the commands.
    auto& cmds = gui.draw_commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, GuiDrawKind::Label);
    EXPECT_EQ(cmds[0].text, "Hold the middle button");
    EXPECT_EQ(cmds[0].font_size, 30);  // the skin as changed for this event
    EXPECT_EQ(cmds[1].kind, GuiDrawKind::Button);
    EXPECT_EQ(cmds[1].rect, (Rect{10, 10, 100, 50}));
    EXPECT_EQ(cmds[1].text, "Abort");
    EXPECT_TRUE(cmds[1].pressed);
    EXPECT_TRUE(cmds[1].hovered);
    EXPECT_EQ(cmds[1].font_size, GuiSkin{}.button_font_size);
    EXPECT_EQ(cmds[2].kind, GuiDrawKind::Texture);
    EXPECT_EQ(cmds[2].texture, panel->texture);
    EXPECT_EQ(cmds[2].material, panel->material);

    pointer_at({500, 500});
    frame();
    ASSERT_EQ(gui.draw_commands().size(), 3u);
    EXPECT_FALSE(gui.draw_commands()[1].hovered);

    // Without a texture nothing is drawn for it, and that is said once.
    panel->texture = nullptr;
    // Starts before the first frame without a texture, so the single message from the two frames
    // falls inside the capture.
    LogCapture log;
    frame();
    frame();
    EXPECT_EQ(gui.draw_commands().size(), 2u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(UiGui, CommandsOfTheLastFrameGoWhenNothingDrawsAnyMore) {
    frame();
    EXPECT_EQ(w.system_if_present<Gui>()->draw_commands().size(), 2u);  // no texture set
    // An inactive panel gets no on_gui call, so nothing new is recorded; the old commands must go
    // all the same.
    panel->object().set_active(false);
    frame();
    EXPECT_TRUE(w.system_if_present<Gui>()->draw_commands().empty());
}

}  // namespace
}  // namespace si
