/*
 * Collects input events as they arrive and turns them into a state that stays steady for a whole
 * frame. The feeding methods change only raw and pending values; begin_frame() latches these, and
 * the reading methods answer from the latched result. An event is therefore not seen by readers
 * until the next begin_frame(). The built-in buttons are derived from keys, pointer buttons,
 * fingers and fed buttons, and are worked out again after each event that may affect them. Bad
 * events are logged and dropped before they touch any state.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace si {

namespace {

// The order must match the array of raw states in update_builtin_buttons(), which is paired with
// these names by index.
constexpr std::array<std::string_view, 6> kBuiltinButtonNames{"Fire1", "Fire2",  "Fire3",
                                                              "Jump",  "Submit", "Cancel"};

// Indexed by the value of TouchPhase, in both directions, so the order must follow the enum.
constexpr std::array<const char*, 5> kTouchPhaseNames{"began", "moved", "stationary", "ended", "cancelled"};

// Guards every index into keys_: None and values outside the enum's range are turned away.
bool valid_key(Key key) {
    int i = static_cast<int>(key);
    return i > static_cast<int>(Key::None) && i < kKeyCount;
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// -1, 0 or +1 from a pair of opposing inputs; both at once cancel.
float direction(bool negative, bool positive) {
    return float(positive) - float(negative);
}

}  // namespace

const char* touch_phase_name(TouchPhase phase) {
    // A negative value becomes a huge size_t here, so the one comparison below covers both ends.
    auto i = static_cast<size_t>(phase);
    return i < kTouchPhaseNames.size() ? kTouchPhaseNames[i] : "?";
}

std::optional<TouchPhase> touch_phase_from_name(std::string_view name) {
    for (size_t i = 0; i < kTouchPhaseNames.size(); ++i)
        if (name == kTouchPhaseNames[i]) return static_cast<TouchPhase>(i);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Edges

void Input::Edge::set(bool value) {
    // A repeated event, such as a key's auto-repeat, is no new edge.
    if (value == raw) return;
    raw = value;
    (value ? pending_down : pending_up) = true;
}

// Pending edges outlive the raw state that caused them: a key pressed and released between two
// frames latches held = false with both down and up true, so a quick tap is not lost. Clearing
// them makes each edge last one frame.
void Input::Edge::latch() {
    held = raw;
    down = pending_down;
    up = pending_up;
    pending_down = pending_up = false;
}

// ---------------------------------------------------------------------------------------------
// Feeding

void Input::key_event(Key key, bool down) {
    if (!valid_key(key)) {
        log_warning("Input: key event for {} ignored: not a key", key_name(key));
        return;
    }
    keys_[static_cast<size_t>(key)].set(down);
    update_builtin_buttons();
}

void Input::button_event(std::string_view name, bool down) {
    if (name.empty()) {
        log_warning("Input: button event with an empty name ignored");
        return;
    }
    auto it = fed_buttons_.find(name);
    // The first event for a name creates its button, released, so a press then counts as an edge.
    if (it == fed_buttons_.end()) it = fed_buttons_.emplace(std::string(name), Edge{}).first;
    it->second.set(down);
    update_builtin_buttons();
}

void Input::pointer_position(Vec2 pixels) {
    if (!finite(pixels)) {
        log_warning("Input: pointer position ({}, {}) ignored: not a finite number", pixels.x, pixels.y);
        return;
    }
    raw_pointer_ = pixels;
    raw_pointer_known_ = true;
}

void Input::pointer_button(int button, bool down) {
    if (button < 0 || button >= kPointerButtonCount) {
        log_warning("Input: pointer button {} ignored: buttons are 0 (left), 1 (right), 2 (middle)", button);
        return;
    }
    pointer_buttons_[button].set(down);
    update_builtin_buttons();
}

// Entries that are no longer down are passed over, so a finger id that comes back gets an entry of
// its own.
Input::Finger* Input::find_down_finger(int finger_id) {
    for (auto& f : fingers_)
        if (f.finger_id == finger_id && f.down()) return &f;
    return nullptr;
}

void Input::touch_event(int finger_id, TouchPhase phase, Vec2 pixels) {
    if (!finite(pixels)) {
        log_warning("Input: touch {} of finger {} ignored: position ({}, {}) is not a finite number",
                    touch_phase_name(phase), finger_id, pixels.x, pixels.y);
        return;
    }
    Finger* finger = find_down_finger(finger_id);
    if (phase == TouchPhase::Began) {
        if (finger) {
            log_warning("Input: touch began for finger {}, which is already down; ignored", finger_id);
            return;
        }
        Finger f;
        f.finger_id = finger_id;
        // Both positions start at the touch point, so that the finger's first movement is measured
        // from there.
        f.position = f.frame_position = pixels;
        f.began_pending = true;
        fingers_.push_back(f);
    } else {
        if (!finger) {
            log_warning("Input: touch {} for finger {}, which is not down; ignored", touch_phase_name(phase),
                        finger_id);
            return;
        }
        // An end also carries a position, so the last stretch of movement shows up in the delta.
        finger->position = pixels;
        if (phase == TouchPhase::Moved) finger->moved_pending = true;
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) finger->end_pending = phase;
    }
    update_builtin_buttons();
}

void Input::axis_override(std::string_view axis, float value) {
    if (axis.empty()) {
        log_warning("Input: axis override with an empty axis name ignored");
        return;
    }
    if (!std::isfinite(value)) {
        log_warning("Input: axis override of \"{}\" to {} ignored: not a finite number", axis, value);
        return;
    }
    // The name is remembered even when the value is 0, so that axis() later reads 0 for it without
    // warning of an unknown axis.
    if (override_axes_.find(axis) == override_axes_.end()) override_axes_.emplace(axis);
    auto it = raw_overrides_.find(axis);
    // Zero lifts the override, rather than pinning the axis at 0: after the next begin_frame(),
    // "Horizontal" follows the keys again.
    if (value == 0.0f) {
        if (it != raw_overrides_.end()) raw_overrides_.erase(it);
    } else if (it != raw_overrides_.end()) {
        it->second = value;
    } else {
        raw_overrides_.emplace(std::string(axis), value);
    }
}

void Input::set_screen_size(int width, int height) {
    if (width < 1 || height < 1) {
        log_warning("Input: screen size {}x{} ignored: both sides must be at least 1 pixel", width, height);
        return;
    }
    screen_width_ = width;
    screen_height_ = height;
}

int Input::builtin_button_index(std::string_view name) {
    for (size_t i = 0; i < kBuiltinButtonNames.size(); ++i)
        if (kBuiltinButtonNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Runs after each event and not once a frame, so that a tap between two frames sets both edges of
// the built-in button too. Sources are joined with "or": pressing left Control while pointer
// button 0 is held leaves Fire1's raw state true, and no second press is reported.
void Input::update_builtin_buttons() {
    static_assert(kBuiltinButtonNames.size() == kBuiltinButtonCount);
    auto key_raw = [&](Key k) { return keys_[static_cast<size_t>(k)].raw; };
    bool any_finger = std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.down(); });
    std::array<bool, kBuiltinButtonCount> raw{
        pointer_buttons_[0].raw || any_finger || key_raw(Key::LeftControl),
        pointer_buttons_[1].raw || key_raw(Key::LeftAlt),
        pointer_buttons_[2].raw || key_raw(Key::LeftShift),
        key_raw(Key::Space),
        key_raw(Key::Return),
        key_raw(Key::Escape),
    };
    for (size_t i = 0; i < raw.size(); ++i) {
        auto fed = fed_buttons_.find(kBuiltinButtonNames[i]);
        // Events fed under a built-in name join the other sources; they do not replace them.
        if (fed != fed_buttons_.end()) raw[i] = raw[i] || fed->second.raw;
        builtin_buttons_[i].set(raw[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame boundary

void Input::begin_frame() {
    any_key_down_ = false;
    for (auto& e : keys_) {
        e.latch();
        any_key_down_ = any_key_down_ || e.down;
    }
    for (auto& e : pointer_buttons_) {
        e.latch();
        any_key_down_ = any_key_down_ || e.down;
    }
    for (auto& [name, e] : fed_buttons_) {
        e.latch();
        any_key_down_ = any_key_down_ || e.down;
    }
    // Left out of any_key_down_, since these are derived: a finger that raises Fire1 does not set
    // that flag here.
    for (auto& e : builtin_buttons_) e.latch();

    // The first position ever reported is where the pointer starts, not a jump from (0, 0).
    pointer_delta_ = pointer_known_ ? raw_pointer_ - pointer_ : Vec2(0.0f);
    // Has to come after the delta, which needs the previous frame's position: moving from x 100 to
    // x 130 gives 30, however many events lay between.
    pointer_ = raw_pointer_;
    pointer_known_ = raw_pointer_known_;

    // Copied so that an override fed in the middle of a frame does not change what axis() returns
    // until the next one.
    overrides_ = raw_overrides_;

    // An ended finger was shown in the last frame's touches and goes now, so its final phase is
    // visible for exactly one frame.
    std::erase_if(fingers_, [](const Finger& f) { return f.end_shown; });
    touches_.clear();
    for (auto& f : fingers_) {
        Touch t{f.finger_id, f.position, f.position - f.frame_position, TouchPhase::Stationary};
        if (f.began_pending) {
            // An end that came in the same gap waits for the next frame.
            t.phase = TouchPhase::Began;
            t.delta = Vec2(0.0f);
            // A finger that lands at (10, 10), slides to (14, 10) and lifts within one gap shows
            // as Began at (14, 10) with no delta, then as Ended in the next frame, and is erased
            // in the one after.
            f.began_pending = false;
        } else if (f.end_pending) {
            t.phase = *f.end_pending;
            f.end_shown = true;
        } else if (f.moved_pending) {
            t.phase = TouchPhase::Moved;
        }
        // Cleared in every case: movement before a Began or an end is already part of the position
        // shown.
        f.moved_pending = false;
        f.frame_position = f.position;
        touches_.push_back(t);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

bool Input::key(Key key) const {
    return valid_key(key) && keys_[static_cast<size_t>(key)].held;
}
bool Input::key_down(Key key) const {
    return valid_key(key) && keys_[static_cast<size_t>(key)].down;
}
bool Input::key_up(Key key) const {
    return valid_key(key) && keys_[static_cast<size_t>(key)].up;
}

// Built-in names are looked up first, since their state already includes what was fed under the
// same name. Null means a name that was never fed, which the callers read as not pressed.
const Input::Edge* Input::find_button(std::string_view name) const {
    int builtin = builtin_button_index(name);
    if (builtin >= 0) return &builtin_buttons_[builtin];
    auto it = fed_buttons_.find(name);
    return it == fed_buttons_.end() ? nullptr : &it->second;
}

bool Input::button(std::string_view name) const {
    const Edge* e = find_button(name);
    return e && e->held;
}
bool Input::button_down(std::string_view name) const {
    const Edge* e = find_button(name);
    return e && e->down;
}
bool Input::button_up(std::string_view name) const {
    const Edge* e = find_button(name);
    return e && e->up;
}

// An override wins over the keys and the pointer, for built-in axis names as well.
float Input::axis(std::string_view name) const {
    auto over = overrides_.find(name);
    if (over != overrides_.end()) return over->second;
    if (name == "Horizontal")
        return direction(key(Key::A) || key(Key::LeftArrow), key(Key::D) || key(Key::RightArrow));
    if (name == "Vertical")
        return direction(key(Key::S) || key(Key::DownArrow), key(Key::W) || key(Key::UpArrow));
    if (name == "Mouse X") return pointer_delta_.x * kPointerAxisScale;
    if (name == "Mouse Y") return pointer_delta_.y * kPointerAxisScale;
    if (override_axes_.find(name) != override_axes_.end()) return 0.0f;
    // Each unknown name is warned about once, so that a script asking every frame does not flood
    // the log.
    if (warned_axes_.find(name) == warned_axes_.end()) {
        warned_axes_.emplace(name);
        log_warning("Input: unknown axis \"{}\" reads 0", name);
    }
    return 0.0f;
}

bool Input::pointer_held(int button) const {
    return button >= 0 && button < kPointerButtonCount && pointer_buttons_[button].held;
}
bool Input::pointer_down(int button) const {
    return button >= 0 && button < kPointerButtonCount && pointer_buttons_[button].down;
}
bool Input::pointer_up(int button) const {
    return button >= 0 && button < kPointerButtonCount && pointer_buttons_[button].up;
}

const Touch& Input::touch(int index) const {
    // Static, so that the reference returned for a bad index stays valid. A reference to a real
    // touch lasts only until the next begin_frame() rebuilds the list.
    static const Touch kNoTouch{};
    if (index < 0 || index >= touch_count()) {
        log_warning("Input: touch {} asked for, but there are {} touches", index, touch_count());
        return kNoTouch;
    }
    return touches_[index];
}

}  // namespace si
