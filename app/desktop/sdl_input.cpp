/*
 * Translates SDL events and controller state into calls on Input. handle() takes one event at a
 * time; end_events() belongs after a batch of them, as it polls the controllers and then applies
 * the pointer lock and cursor that Input asks for. What is held is remembered here for each kind
 * of device, so that repeats are dropped and release_all() can let go of keys, mouse buttons and
 * touches when the window loses focus. The left mouse button doubles as touch 0, while fingers get
 * ids from 1 up.
 */
#include "app/desktop/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace si::desktop {

namespace {

constexpr float kStickDeadZone = 0.2f;
constexpr float kTriggerPressed = 0.5f;
// Right stick fully over reads like the pointer moving ten pixels a frame.
constexpr float kStickLook = 1.0f;

// The range cases need Key to list its letters, digits and function keys in SDL's order without
// gaps. Zero stands apart because SDL places it after 9. Scancodes name a key's place on the
// keyboard, not the letter its layout prints there.
std::optional<Key> key_of(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Key(int(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return Key(int(Key::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return Key(int(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_0:
            return Key::Alpha0;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        default:
            return std::nullopt;
    }
}

// The result indexes mouse_held_, so callers must turn away -1 first. SDL's own numbers put middle
// before right, hence the mapping.
int pointer_button_of(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

float stick(SDL_GameController* c, SDL_GameControllerAxis axis) {
    float v = float(SDL_GameControllerGetAxis(c, axis)) / 32767.0f;
    // The axis reaches -32768, which would come out slightly below -1.
    v = std::clamp(v, -1.0f, 1.0f);
    float magnitude = std::abs(v);
    if (magnitude < kStickDeadZone) return 0;
    // Stretches what lies beyond the dead zone back to 0..1, so the value grows from zero instead
    // of jumping: 0.2 gives 0, 0.6 gives 0.5 and 1 gives 1.
    return std::copysign((magnitude - kStickDeadZone) / (1 - kStickDeadZone), v);
}

}  // namespace

SdlInput::SdlInput(Input& input, SDL_Window* window) : input_(input), window_(window) {}

SdlInput::~SdlInput() {
    for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad.controller);
    if (locked_) SDL_SetRelativeMouseMode(SDL_FALSE);
}

// Mouse events come in window units, while a high-density screen has more pixels. In an 800x600
// window with a 1600x1200 drawable, (400, 0) becomes (800, 1199). The lower bound of 1 avoids
// dividing by a zero size.
Vec2 SdlInput::to_screen(int window_x, int window_y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    float sx = float(dw) / float(std::max(ww, 1)), sy = float(dh) / float(std::max(wh, 1));
    // Bottom-left origin: the top row of the window is the last row of the screen.
    return {float(window_x) * sx, float(dh - 1) - float(window_y) * sy};
}

Vec2 SdlInput::finger_to_screen(float x, float y) const {
    int dw = 1, dh = 1;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // SDL gives fingers as fractions of the window: y = 0 is the top row, dh - 1, and y = 1 is row
    // 0.
    return {x * float(dw), float(dh - 1) - y * float(dh - 1)};
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Key repeats are consumed but not passed on, so a held key sends a single press.
            if (e.key.repeat) return true;
            auto key = key_of(e.key.keysym.scancode);
            if (!key) return false;
            bool down = e.type == SDL_KEYDOWN;
            // Recorded even if the release is held back below: poll_controllers() reads it to
            // decide whether the pad's own release may go out.
            keys_held_[int(*key)] = down;
            // A controller's Start holds Escape too: keep it down while either holds it.
            if (*key == Key::Escape && !down && pad_escape_) return true;
            input_.key_event(*key, down);
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // a finger: it comes as a touch
            Vec2 p;
            if (locked_) {
                int ww = 1, wh = 1, dw = 1, dh = 1;
                SDL_GetWindowSize(window_, &ww, &wh);
                SDL_GL_GetDrawableSize(window_, &dw, &dh);
                // Relative mode reports movement only, so a pointer position is added up here,
                // with y turned to point up. It is not kept inside the window.
                locked_pointer_ += Vec2(float(e.motion.xrel) * float(dw) / float(std::max(ww, 1)),
                                        -float(e.motion.yrel) * float(dh) / float(std::max(wh, 1)));
                p = locked_pointer_;
            } else {
                p = to_screen(e.motion.x, e.motion.y);
            }
            input_.pointer_position(p);
            // Moving the mouse with the left button down is also a drag of touch 0.
            if (mouse_touch_) input_.touch_event(0, TouchPhase::Moved, p);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            int b = pointer_button_of(e.button.button);
            if (b < 0) return false;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vec2 p = locked_ ? locked_pointer_ : to_screen(e.button.x, e.button.y);
            input_.pointer_position(p);
            // A release arriving after release_all() has already let the button go is not reported
            // twice.
            if (mouse_held_[size_t(b)] != down) {
                mouse_held_[size_t(b)] = down;
                input_.pointer_button(b, down);
            }
            if (b == 0) {
                if (down && !mouse_touch_) {
                    mouse_touch_ = true;
                    input_.touch_event(0, TouchPhase::Began, p);
                } else if (!down && mouse_touch_) {
                    mouse_touch_ = false;
                    input_.touch_event(0, TouchPhase::Ended, p);
                }
            }
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL can also make touches out of the mouse; the button code above already reports
            // those as touch 0.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
            Vec2 p = finger_to_screen(e.tfinger.x, e.tfinger.y);
            // Nothing is found for a new finger, nor for one release_all() has cancelled, whose
            // later moves and lift are then ignored.
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) return true;
                std::set<int> used;
                for (auto& [f, id] : fingers_) used.insert(id);
                // Takes the lowest free id: with 1 and 3 in use, the next finger becomes 2.
                int id = 1;
                while (used.count(id)) ++id;
                fingers_[e.tfinger.fingerId] = id;
                input_.touch_event(id, TouchPhase::Began, p);
            } else if (it != fingers_.end()) {
                bool up = e.type == SDL_FINGERUP;
                input_.touch_event(it->second, up ? TouchPhase::Ended : TouchPhase::Moved, p);
                if (up) fingers_.erase(it);
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                log_warning("game controller {} could not be opened: {}", e.cdevice.which, SDL_GetError());
                return true;
            }
            // The added event carries a device index but the removed event carries an instance id,
            // so the map is keyed by the latter.
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (controllers_.count(id)) {
                SDL_GameControllerClose(c);  // already open (SDL reports pads present at start again)
                return true;
            }
            controllers_[id] = Pad{c};
            const char* name = SDL_GameControllerName(c);
            log_info("game controller connected: {}", name ? name : "unnamed");
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers_.find(e.cdevice.which);
            if (it != controllers_.end()) {
                SDL_GameControllerClose(it->second.controller);
                controllers_.erase(it);
                log_info("game controller disconnected");
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            // Key and button releases may go to another window once focus is gone, which would
            // leave them stuck down here.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all();
            return false;
        default:
            return false;
    }
}

// Each held flag is cleared as its release is sent, so a second call sends nothing more. Pad
// buttons and axes are left to poll_controllers(), which reads them afresh.
void SdlInput::release_all() {
    for (auto& [k, held] : keys_held_)
        if (held) {
            held = false;
            input_.key_event(Key(k), false);
        }
    for (int b = 0; b < 3; ++b)
        if (mouse_held_[size_t(b)]) {
            mouse_held_[size_t(b)] = false;
            input_.pointer_button(b, false);
        }
    if (mouse_touch_) {
        mouse_touch_ = false;
        // Cancelled rather than Ended, so that losing focus does not pass for a finished tap.
        input_.touch_event(0, TouchPhase::Cancelled, input_.pointer_position());
    }
    for (auto& [f, id] : fingers_) input_.touch_event(id, TouchPhase::Cancelled, input_.pointer_position());
    fingers_.clear();
}

void SdlInput::set_button(const std::string& name, bool down) {
    // A name seen for the first time starts as false, so a button that was never pressed reports
    // nothing.
    bool& was = pad_buttons_[name];
    if (was == down) return;
    was = down;
    input_.button_event(name, down);
}

// Merges all open pads into one set of buttons and axes, then passes on only what changed since
// the last poll.
void SdlInput::poll_controllers() {
    float h = 0, v = 0, look_x = 0, look_y = 0;
    // Every name starts as up, so a button held on a pad that is then unplugged is released at the
    // next poll.
    std::map<std::string, bool> buttons{{"Jump", false},  {"Submit", false}, {"Cancel", false},
                                        {"Fire1", false}, {"Fire2", false},  {"Fire3", false}};
    bool escape = false;
    auto stronger = [](float& into, float value) {
        // The larger deflection wins with its sign kept: -0.8 beats 0.5. On a tie the earlier pad
        // stays.
        if (std::abs(value) > std::abs(into)) into = value;
    };
    for (auto& [id, pad] : controllers_) {
        SDL_GameController* c = pad.controller;
        auto held = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
        // SDL's stick y grows downwards, so it is negated to make up positive.
        float ph = stick(c, SDL_CONTROLLER_AXIS_LEFTX), pv = -stick(c, SDL_CONTROLLER_AXIS_LEFTY);
        // The D-pad overrides the stick at full strength; checked later, right wins over left and
        // up over down.
        if (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) ph = -1;
        if (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) ph = 1;
        if (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) pv = -1;
        if (held(SDL_CONTROLLER_BUTTON_DPAD_UP)) pv = 1;
        stronger(h, ph);
        stronger(v, pv);
        stronger(look_x, stick(c, SDL_CONTROLLER_AXIS_RIGHTX) * kStickLook);
        stronger(look_y, -stick(c, SDL_CONTROLLER_AXIS_RIGHTY) * kStickLook);
        // Triggers bypass stick() and its dead zone, since they act as buttons that must pass half
        // their travel.
        float lt = float(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) / 32767.0f;
        float rt = float(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) / 32767.0f;
        if (held(SDL_CONTROLLER_BUTTON_A)) buttons["Jump"] = buttons["Submit"] = true;
        if (held(SDL_CONTROLLER_BUTTON_B)) buttons["Cancel"] = true;
        if (held(SDL_CONTROLLER_BUTTON_X) || rt > kTriggerPressed) buttons["Fire1"] = true;
        if (lt > kTriggerPressed) buttons["Fire2"] = true;
        if (held(SDL_CONTROLLER_BUTTON_Y)) buttons["Fire3"] = true;
        if (held(SDL_CONTROLLER_BUTTON_START) || held(SDL_CONTROLLER_BUTTON_BACK)) escape = true;
    }
    for (auto& [name, down] : buttons) set_button(name, down);
    auto axis = [&](const std::string& name, float value) {
        float& was = pad_axes_[name];
        // An axis starts at 0 here, so an idle pad never overrides the keys or the mouse.
        if (was == value) return;
        was = value;
        input_.axis_override(name, value);  // 0 hands the axis back to the keys and the mouse
    };
    axis("Horizontal", h);
    axis("Vertical", v);
    axis("Mouse X", look_x);
    axis("Mouse Y", look_y);
    if (escape != pad_escape_) {
        pad_escape_ = escape;
        bool keyboard = keys_held_[int(Key::Escape)];
        // While the keyboard holds Escape, the pad's press and release both stay silent; the key's
        // own release ends it.
        if (!keyboard) input_.key_event(Key::Escape, escape);
    }
}

void SdlInput::end_events() {
    poll_controllers();
    bool lock = input_.pointer_locked();
    if (lock != locked_) {
        // If locking fails, locked_ stays false and the next call tries again. Unlocking is
        // accepted even when SDL reports an error.
        if (SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE) == 0 || !lock) {
            locked_ = lock;
            // The locked pointer carries on from where Input last had it, so it does not jump.
            locked_pointer_ = input_.pointer_position();
        }
    }
    // A locked pointer is hidden whatever Input asks for; SDL is told only when the result
    // changes.
    bool visible = input_.pointer_visible() && !locked_;
    if (visible != visible_) {
        visible_ = visible;
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

}  // namespace si::desktop
