#pragma once
// What the player is doing, frame by frame. There is no window here: a front end (or a headless
// input script) feeds events whenever they happen, and game code reads a steady picture of them.
//
// Frames: events may arrive at any time; begin_frame(), called by the world at the start of each
// frame, latches everything that arrived since the previous call. Every read below answers from
// that latched picture, so all components see the same input for a whole frame, and an event fed
// in the middle of a frame shows from the next one.
//  - "went down" / "went up" are true for exactly the one frame after the event. A key pressed
//    and released between two frames is down-this-frame AND up-this-frame in that frame, and not
//    held; a press is never lost to a short frame.
//  - The pointer delta is the pointer position now minus the position at the previous frame.
//  - A touch that began or moved reads as stationary in later frames if nothing new came.
//    An ended or cancelled touch is listed, with that phase, for the one frame in which it is
//    reported and is gone after. A touch that both began and ended between two frames shows
//    "began" in one frame and "ended" in the next, so no tap goes unseen.
//
// Screen positions are pixels with the origin at the bottom left, y up.
//
// Faults by the feeder (a key of None, pointer button 7, a finger that is not down) are log
// warnings and are otherwise ignored.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/keys.h"
#include "engine/math/math.h"

namespace si {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// "began", "moved", "stationary", "ended", "cancelled".
const char* touch_phase_name(TouchPhase phase);
std::optional<TouchPhase> touch_phase_from_name(std::string_view name);

struct Touch {
    int finger_id = -1;
    Vec2 position{0.0f};  // pixels
    Vec2 delta{0.0f};     // pixels moved since the previous frame (zero in the frame it began)
    TouchPhase phase = TouchPhase::Cancelled;
};

class Input {
public:
    static constexpr int kPointerButtonCount = 3;  // 0 left, 1 right, 2 middle
    // "Mouse X" / "Mouse Y" are the pointer delta in pixels times this.
    static constexpr float kPointerAxisScale = 0.1f;
    // Until the front end says otherwise; the headless desktop size.
    static constexpr int kDefaultScreenWidth = 1280;
    static constexpr int kDefaultScreenHeight = 720;

    // --- Feeding (front end, input script) ---------------------------------------------------

    // Repeated downs of a held key (keyboard auto-repeat) are not new presses.
    void key_event(Key key, bool down);
    // A named button (a gamepad or an on-screen button). Feeding a built-in name ("Jump")
    // counts as one more way of pressing that button.
    void button_event(std::string_view name, bool down);
    void pointer_position(Vec2 pixels);
    void pointer_button(int button, bool down);
    void touch_event(int finger_id, TouchPhase phase, Vec2 pixels);
    // Holds the axis at value until set again; 0 gives the axis back to the keys.
    void axis_override(std::string_view axis, float value);
    // Takes effect at once (it is not frame input). Sizes below 1 are refused.
    void set_screen_size(int width, int height);

    // --- Frame boundary ----------------------------------------------------------------------

    void begin_frame();

    // --- Reading (the latched frame) ---------------------------------------------------------

    bool key(Key key) const;       // held
    bool key_down(Key key) const;  // went down this frame
    bool key_up(Key key) const;    // went up this frame
    // True in the frame in which any key, pointer button or named button went down.
    bool any_key_down() const { return any_key_down_; }

    // Built-in buttons, each held while any of its sources is:
    //   "Fire1"  left pointer button, any touch, LeftControl
    //   "Fire2"  right pointer button, LeftAlt
    //   "Fire3"  middle pointer button, LeftShift
    //   "Jump" Space, "Submit" Return, "Cancel" Escape
    // and the button of the same name fed by button_event. Any other name is a button fed by
    // button_event (false until it is fed). Names are case-sensitive.
    bool button(std::string_view name) const;
    bool button_down(std::string_view name) const;
    bool button_up(std::string_view name) const;

    // "Horizontal" (A/LeftArrow -1, D/RightArrow +1), "Vertical" (S/DownArrow -1, W/UpArrow +1):
    // raw, no smoothing, opposite keys cancel to 0. "Mouse X" / "Mouse Y": the pointer delta
    // times kPointerAxisScale. A non-zero override wins over all of these, and names an axis of
    // its own. Any other name reads 0, with one warning per name.
    float axis(std::string_view name) const;

    Vec2 pointer_position() const { return pointer_; }
    Vec2 pointer_delta() const { return pointer_delta_; }
    // False for a button number outside 0..2.
    bool pointer_held(int button) const;
    bool pointer_down(int button) const;
    bool pointer_up(int button) const;

    // Touches in the order their fingers went down.
    int touch_count() const { return static_cast<int>(touches_.size()); }
    // An index outside [0, touch_count()) logs a warning and gives a touch with finger id -1.
    const Touch& touch(int index) const;
    std::span<const Touch> touches() const { return touches_; }

    int screen_width() const { return screen_width_; }
    int screen_height() const { return screen_height_; }

    // Wishes for the front end, which reads them; nothing here moves or hides a cursor.
    void set_pointer_locked(bool locked) { pointer_locked_ = locked; }
    bool pointer_locked() const { return pointer_locked_; }
    void set_pointer_visible(bool visible) { pointer_visible_ = visible; }
    bool pointer_visible() const { return pointer_visible_; }

private:
    // One on/off input: its state as of the latest event, and the state latched for the frame.
    struct Edge {
        bool raw = false;
        bool pending_down = false;
        bool pending_up = false;
        bool held = false;
        bool down = false;
        bool up = false;

        void set(bool value);
        void latch();
    };

    // A finger as events report it; begin_frame turns these into the frame's touches.
    struct Finger {
        int finger_id = -1;
        Vec2 position{0.0f};
        Vec2 frame_position{0.0f};  // where it was at the last begin_frame
        bool began_pending = false;
        bool moved_pending = false;
        std::optional<TouchPhase> end_pending;  // Ended or Cancelled, not yet shown
        bool end_shown = false;                 // shown as ended this frame; dropped at the next
        bool down() const { return !end_pending && !end_shown; }
    };

    static constexpr int kBuiltinButtonCount = 6;

    static int builtin_button_index(std::string_view name);
    const Edge* find_button(std::string_view name) const;
    Finger* find_down_finger(int finger_id);
    // Recomputes the built-in buttons from their sources; called after every event.
    void update_builtin_buttons();

    std::array<Edge, kKeyCount> keys_{};
    std::array<Edge, kPointerButtonCount> pointer_buttons_{};
    std::map<std::string, Edge, std::less<>> fed_buttons_;
    std::array<Edge, kBuiltinButtonCount> builtin_buttons_{};
    bool any_key_down_ = false;

    Vec2 raw_pointer_{0.0f};
    bool raw_pointer_known_ = false;
    Vec2 pointer_{0.0f};
    Vec2 pointer_delta_{0.0f};
    bool pointer_known_ = false;  // a position had been reported by the last begin_frame

    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;

    std::map<std::string, float, std::less<>> raw_overrides_;  // non-zero values only
    std::map<std::string, float, std::less<>> overrides_;      // as latched
    std::set<std::string, std::less<>> override_axes_;         // every axis ever overridden
    mutable std::set<std::string, std::less<>> warned_axes_;

    int screen_width_ = kDefaultScreenWidth;
    int screen_height_ = kDefaultScreenHeight;
    bool pointer_locked_ = false;
    bool pointer_visible_ = true;
};

}  // namespace si
