#pragma once
// The headless runner's timed input: a JSON array of events, each with "at" (unscaled seconds
// since the start, >= 0) and exactly one of
//   {"key": "Return", "down": true}
//   {"button": "Fire1", "down": true}          "Fire1" is the pointer's main button
//   {"axis": "Horizontal", "value": 1}          held until set again; 0 gives the axis back
//   {"pointer": [x, y]}                         pixels, origin bottom left
//   {"touch": {"index": 0, "phase": "began", "x": 10, "y": 20}}   index is the finger
//   {"click": "Canvas/Btn_Start"}               a UI button by object path
//   {"send": "GameManager", "message": "ReturnFromLock", "arg": true}
//                                               a message by name, as a button's binding sends it
//                                               ("arg" only for a message that takes one)
//   {"inspect": "Canvas/Btn_Start"}             an "inspect" trace event describing the object
//   {"quit": true}
// An event may also carry a "comment" string, which is ignored; any other field is an error, so
// that a misspelt field is not silently dropped.
//
// {"after_load": 2} on an event (a build index, 0 to 9) begins a chapter: from that event on,
// until the next one carrying "after_load", "at" counts from the frame in which that scene next
// finishes loading after the chapter before began. So a level's walkthrough can follow the menu
// clicks that lead to it without knowing when the level will have loaded; two chapters on one
// scene wait for two loads of it. Errors name the file, the event (counted from 0
// in file order) and the fault: `input.json: event 3: unknown key "Retrun"`.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/value.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/math/math.h"

namespace si {

struct KeyEv {
    Key key = Key::None;
    bool down = false;
    friend bool operator==(const KeyEv&, const KeyEv&) = default;
};
struct ButtonEv {
    std::string name;
    bool down = false;
    friend bool operator==(const ButtonEv&, const ButtonEv&) = default;
};
struct AxisEv {
    std::string name;
    float value = 0.0f;
    friend bool operator==(const AxisEv&, const AxisEv&) = default;
};
struct PointerEv {
    Vec2 position{0.0f};
    friend bool operator==(const PointerEv&, const PointerEv&) = default;
};
struct TouchEv {
    int finger_id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};
    friend bool operator==(const TouchEv&, const TouchEv&) = default;
};
struct ClickEv {
    std::string path;  // object path of the UI button, "Canvas/Btn_Start"
    friend bool operator==(const ClickEv&, const ClickEv&) = default;
};
struct SendEv {
    std::string path;  // object path or a unique name
    std::string message;
    std::optional<Value> arg;  // checked against the message when it is sent
};
struct InspectEv {
    std::string path;
    friend bool operator==(const InspectEv&, const InspectEv&) = default;
};
struct QuitEv {
    friend bool operator==(const QuitEv&, const QuitEv&) = default;
};

struct InputScriptEvent {
    double at = 0.0;  // unscaled seconds since the start, or since its chapter's scene loaded
    int chapter = 0;  // 0: the run's start; then counted in file order
    std::variant<KeyEv, ButtonEv, AxisEv, PointerEv, TouchEv, ClickEv, SendEv, InspectEv, QuitEv> what;
};

class InputScript {
public:
    // Events come out ordered by chapter, then by "at"; events at the same time keep their file
    // order.
    // source_name starts every error message (usually the file name). On failure error (if
    // given) holds one line saying what is wrong and where.
    [[nodiscard]] static std::optional<InputScript> parse(std::string_view json_text,
                                                          std::string_view source_name, std::string* error);
    [[nodiscard]] static std::optional<InputScript> load(const std::filesystem::path& file,
                                                         std::string* error);

    // Every event whose time has come by unscaled_time (give or take 1e-9 s of rounding) that has
    // not been returned before, in the order of their times; a chapter's events only once its scene
    // has loaded.
    std::vector<InputScriptEvent> take_due(double unscaled_time);
    // The scene of this build index finished loading in the frame at unscaled_time: the next
    // chapter waiting for it begins there.
    void scene_loaded(int build_index, double unscaled_time);
    bool finished() const;

    const std::vector<InputScriptEvent>& events() const { return events_; }

private:
    struct Chapter {
        int scene = -1;                // the build index it waits for; -1: the run's start
        std::optional<double> begins;  // unscaled time of that load, once it happened
        size_t next = 0, end = 0;      // its events still to come, in events_
    };
    std::vector<InputScriptEvent> events_;
    std::vector<Chapter> chapters_{Chapter{-1, 0.0, 0, 0}};
};

// Feeds one event to input. Clicks, sends, inspections and quits are not input: they return false, untouched,
// for the caller to carry out; every other kind returns true.
bool apply(const InputScriptEvent& event, Input& input);

}  // namespace si
