// The desktop front end's input: SDL events, as a window, a touch screen and a game controller
// send them, reach the input model as the game reads it. SDL's offscreen video driver gives a
// window without a display; a virtual joystick stands in for a plugged-in controller.
//
// Built only with the desktop front end (SI_DESKTOP_BUILD).

#ifdef SI_DESKTOP_BUILD

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/desktop/sdl_input.h"
#include "engine/input/input.h"

namespace si {
namespace {

// Feeds SDL events to SdlInput and reads the outcome from the Input model it writes to. Events
// come by two ways: send hands a made-up event straight to SdlInput, while the virtual
// controller's go through SDL's own queue, which frame empties. The tests look at the model only
// after frame, which closes the batch of events and lets the model latch it. SDL, the window and
// both objects are set up anew for each test.
class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Both hints come before SDL_Init, which picks the video driver as it starts.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // The test's window never has the focus; SDL would otherwise hold back controller input.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << "SDL cannot start its offscreen driver: " << SDL_GetError();
        window_ = SDL_CreateWindow("input", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        input_.set_screen_size(kWidth, kHeight);
        sdl_ = std::make_unique<desktop::SdlInput>(input_, window_);
    }
    void TearDown() override {
        // SdlInput was given the window and works through SDL, so it goes before both. TearDown
        // also runs after a skipped or failed SetUp, which is why the window may be null.
        sdl_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // One frame: the events so far, then the model latches them.
    void frame() {
        // The order matters: polling also makes SDL look at its devices, end_events must follow
        // the last event, and begin_frame comes last so that the whole batch counts as one frame.
        SDL_Event e;
        while (SDL_PollEvent(&e)) sdl_->handle(e);
        sdl_->end_events();
        input_.begin_frame();
    }
    void send(const SDL_Event& e) { sdl_->handle(e); }
    // `which` tells the mouse the event came from. SDL_TOUCH_MOUSEID there marks a mouse event
    // that SDL made out of a finger.
    static SDL_Event mouse_button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        return e;
    }
    static SDL_Event mouse_motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // x and y are fractions of the window from 0 to 1, not pixels as in the mouse events.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // Only the scancode, the key's place on the keyboard, is filled in. The layout's own key code
    // stays 0, so a lookup by it would find nothing.
    static SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }

    static constexpr int kWidth = 1280, kHeight = 720;
    SDL_Window* window_ = nullptr;
    Input input_;
    std::unique_ptr<desktop::SdlInput> sdl_;
};

TEST_F(DesktopInput, TheLeftMouseButtonIsThePointerAndTouchZero) {
    send(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100));
    frame();
    EXPECT_TRUE(input_.pointer_down(0));
    EXPECT_TRUE(input_.button("Fire1"));
    // Window rows count down from the top; the model's from the bottom.
    EXPECT_EQ(input_.pointer_position(), Vec2(100, kHeight - 1 - 100));
    ASSERT_EQ(input_.touch_count(), 1);
    EXPECT_EQ(input_.touch(0).finger_id, 0);
    EXPECT_EQ(input_.touch(0).phase, TouchPhase::Began);
    // A frame without events: the touch stays, but it has begun only once.
    frame();
    ASSERT_EQ(input_.touch_count(), 1);
    EXPECT_EQ(input_.touch(0).phase, TouchPhase::Stationary);

    send(mouse_motion(120, 90));
    frame();
    EXPECT_EQ(input_.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input_.touch(0).position, Vec2(120, kHeight - 1 - 90));
    // The pointer went from row 100 to row 90, which is upwards. In the model's rows that is 619
    // to 629, so the y delta is +10, and x gives 120 - 100 = 20.
    EXPECT_EQ(input_.touch(0).delta, Vec2(20, 10));

    send(mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 90));
    frame();
    EXPECT_TRUE(input_.pointer_up(0));
    // A lifted touch stays in the list for one frame as Ended, so that the game can see it, and is
    // gone in the next.
    ASSERT_EQ(input_.touch_count(), 1);
    EXPECT_EQ(input_.touch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(input_.touch_count(), 0);

    // Moving without the button is pointer only; the other buttons are no touch.
    send(mouse_motion(300, 300));
    send(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 300));
    frame();
    EXPECT_TRUE(input_.button("Fire2"));
    EXPECT_EQ(input_.touch_count(), 0);
}

TEST_F(DesktopInput, FingersOnATouchScreenAreTouchesOfTheirOwn) {
    // SDL also reports a finger as a mouse; that copy must not press the pointer or touch 0.
    send(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 0, SDL_TOUCH_MOUSEID));
    send(finger(SDL_FINGERDOWN, 77, 0.5f, 0.0f));
    // 0.25 of 1280 is column 320. A y of 1.0 is the lower edge and must give row 0, not a row
    // below the window.
    send(finger(SDL_FINGERDOWN, 78, 0.25f, 1.0f));
    frame();
    EXPECT_FALSE(input_.pointer_held(0));
    ASSERT_EQ(input_.touch_count(), 2);
    // SDL's ids 77 and 78 become 1 and 2. Number 0 is left to the mouse button's touch.
    EXPECT_EQ(input_.touch(0).finger_id, 1);
    EXPECT_EQ(input_.touch(1).finger_id, 2);
    EXPECT_EQ(input_.touch(0).position, Vec2(640, kHeight - 1));
    EXPECT_EQ(input_.touch(1).position, Vec2(320, 0));

    send(finger(SDL_FINGERMOTION, 78, 0.5f, 1.0f));
    send(finger(SDL_FINGERUP, 77, 0.5f, 0.0f));
    frame();
    EXPECT_EQ(input_.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input_.touch(1).phase, TouchPhase::Moved);
    // This frame drops the ended touch, which frees number 1 for the next finger.
    frame();
    // A new finger takes the lowest free number again.
    send(finger(SDL_FINGERDOWN, 79, 0.1f, 0.1f));
    frame();
    ASSERT_EQ(input_.touch_count(), 2);
    // The list is not sorted by number: the finger still held, number 2, is at index 0, and the
    // new one follows it with number 1.
    EXPECT_EQ(input_.touch(1).finger_id, 1);
    EXPECT_EQ(input_.touch(1).phase, TouchPhase::Began);
}

TEST_F(DesktopInput, KeysGoByPositionRepeatsAreNoPressesAndLosingFocusLetsGo) {
    struct Case {
        SDL_Scancode code;
        Key key;
    };
    // Both ends of the digit row are here because SDL's scancodes put 0 after 9, not before 1. The
    // keypad's Enter must arrive as the same key as Return.
    const Case cases[] = {{SDL_SCANCODE_W, Key::W},
                          {SDL_SCANCODE_1, Key::Alpha1},
                          {SDL_SCANCODE_0, Key::Alpha0},
                          {SDL_SCANCODE_KP_ENTER, Key::Return},
                          {SDL_SCANCODE_LSHIFT, Key::LeftShift},
                          {SDL_SCANCODE_F12, Key::F12},
                          {SDL_SCANCODE_LEFT, Key::LeftArrow}};
    for (const Case& c : cases) {
        send(key(SDL_KEYDOWN, c.code));
        frame();
        EXPECT_TRUE(input_.key_down(c.key)) << key_name(c.key);
        send(key(SDL_KEYUP, c.code));
        frame();
        EXPECT_TRUE(input_.key_up(c.key)) << key_name(c.key);
    }

    send(key(SDL_KEYDOWN, SDL_SCANCODE_W));
    frame();
    EXPECT_EQ(input_.axis("Vertical"), 1.0f);
    send(key(SDL_KEYDOWN, SDL_SCANCODE_W, true));
    frame();
    EXPECT_FALSE(input_.key_down(Key::W)) << "an auto-repeat is not a new press";
    EXPECT_TRUE(input_.key(Key::W));

    // W is still held, so with the button down too there is both a key and a pointer to let go.
    send(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
    frame();
    // No key-up or button-up is sent, since a window without the focus may never get them. The
    // focus event alone must release everything.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(focus);
    frame();
    EXPECT_FALSE(input_.key(Key::W));
    EXPECT_TRUE(input_.key_up(Key::W));
    EXPECT_FALSE(input_.pointer_held(0));
    ASSERT_EQ(input_.touch_count(), 1);
    // Cancelled, not Ended: the player did not lift the finger, and the game can tell the two
    // apart.
    EXPECT_EQ(input_.touch(0).phase, TouchPhase::Cancelled);
}

TEST_F(DesktopInput, AControllerPluggedInWhileRunningDrivesAxesAndButtonsUntilUnplugged) {
    // The virtual device has as many axes and buttons as SDL's controller lists, so the enum
    // values used below serve directly as its axis and button numbers.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Attaching puts a device event in SDL's queue. The controller counts only once a frame has
    // handled it.
    frame();
    EXPECT_EQ(sdl_->controller_count(), 1);
    // The test's own handle, used to move the sticks and press the buttons.
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    // Sets the device's state and runs two frames, so the checks that follow read what is held and
    // not the moment of pressing.
    auto set = [&](std::initializer_list<std::pair<SDL_GameControllerAxis, Sint16>> axes,
                   std::initializer_list<std::pair<SDL_GameControllerButton, Uint8>> buttons) {
        for (auto [a, v] : axes) SDL_JoystickSetVirtualAxis(pad, a, v);
        for (auto [b, v] : buttons) SDL_JoystickSetVirtualButton(pad, b, v);
        frame();
        frame();
    };

    set({{SDL_CONTROLLER_AXIS_LEFTX, 32767}, {SDL_CONTROLLER_AXIS_LEFTY, 32767}},
        {{SDL_CONTROLLER_BUTTON_A, 1}});
    EXPECT_FLOAT_EQ(input_.axis("Horizontal"), 1.0f);
    // SDL's y axis grows as the stick is pulled back, so the full +32767 has to read as -1.
    EXPECT_FLOAT_EQ(input_.axis("Vertical"), -1.0f) << "stick pulled back is down";
    EXPECT_TRUE(input_.button("Jump"));
    EXPECT_TRUE(input_.button("Submit"));

    // Inside the dead zone the stick gives the axes back to the keys.
    set({{SDL_CONTROLLER_AXIS_LEFTX, 3000}, {SDL_CONTROLLER_AXIS_LEFTY, 0}},
        {{SDL_CONTROLLER_BUTTON_A, 0}, {SDL_CONTROLLER_BUTTON_START, 1}});
    // 3000 of 32767 is about 9% of the stick's way. If it still counted, Horizontal would show a
    // small value and not the key's full 1.
    send(key(SDL_KEYDOWN, SDL_SCANCODE_D));
    frame();
    EXPECT_FLOAT_EQ(input_.axis("Horizontal"), 1.0f) << "the D key";
    EXPECT_FLOAT_EQ(input_.axis("Vertical"), 0.0f);
    EXPECT_FALSE(input_.button("Jump"));
    EXPECT_TRUE(input_.key(Key::Escape)) << "Start is Escape";

    set({{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767}, {SDL_CONTROLLER_AXIS_RIGHTX, 32767}},
        {{SDL_CONTROLLER_BUTTON_START, 0}});
    EXPECT_TRUE(input_.button("Fire1"));
    // The right stick acts as mouse movement. Only the direction is checked, not the amount.
    EXPECT_GT(input_.axis("Mouse X"), 0.0f);
    EXPECT_FALSE(input_.key(Key::Escape));

    // The trigger and the right stick are still at full when the device goes, so the checks below
    // show that removal itself clears them.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    frame();
    frame();
    EXPECT_EQ(sdl_->controller_count(), 0);
    EXPECT_FALSE(input_.button("Fire1")) << "unplugging lets go of what it held";
    EXPECT_EQ(input_.axis("Mouse X"), 0.0f);
}

}  // namespace
}  // namespace si

#endif  // SI_DESKTOP_BUILD
