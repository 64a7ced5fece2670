/*
 * Turns a JSON array of timed events into a checked, sorted list and hands the events out as a
 * clock passes them. parse gives each array element to a fresh EventReader, groups the results
 * into chapters and refuses the whole script at the first fault. From then on the chapters carry
 * the progress: scene_loaded starts a waiting one, and take_due moves each started chapter's
 * cursor over the events that have come due and returns copies of them. apply keeps no state: it
 * passes an event to Input, or returns false for kinds the caller must carry out.
 */
#include "engine/input/input_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/json_limits.h"
#include "engine/core/text_file.h"

namespace si {

namespace {

using Json = nlohmann::json;

// Rounding slack for take_due: a frame clock that lands a hair short of an event's time still
// delivers it in that frame.
constexpr double kDueSlack = 1e-9;
// The build list's places: the launch scene, eight levels, the menu.
constexpr int kBuildIndices = 10;

// A new kind added here also needs its own branch in read_kind, ahead of the last one: whatever
// reaches that final else is read as a quit.
constexpr std::array<std::string_view, 9> kKinds{"key",   "button", "axis",    "pointer", "touch",
                                                 "click", "send",   "inspect", "quit"};

// A message argument as a document value; what it must be is known only when it is sent.
Value to_value(const Json& j) {
    if (j.is_boolean()) return Value(j.get<bool>());
    if (j.is_number()) return Value(j.get<double>());
    if (j.is_string()) return Value(j.get<std::string>());
    if (j.is_array()) {
        Value::Array a;
        for (auto& e : j) a.push_back(to_value(e));
        return Value(std::move(a));
    }
    if (j.is_object()) {
        Value::Object o;
        // nlohmann's default object keeps its keys sorted, so the pairs come out in key order and
        // not in file order.
        for (auto& [k, e] : j.items()) o.emplace_back(k, to_value(e));
        return Value(std::move(o));
    }
    return Value();
}

std::string prefix(std::string_view source) {
    return source.empty() ? std::string() : fmt::format("{}: ", source);
}

// A JSON value as it would be written, for messages; long values are cut short.
std::string shown(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// A JSON number that a float can hold (a cast of anything larger would be undefined).
bool float_number(const Json& j) {
    return j.is_number() && std::abs(j.get<double>()) <= std::numeric_limits<float>::max();
}

// Reads one event; returns the fault, or an empty string when the event is good.
class EventReader {
public:
    // Holds only a reference, so the JSON must outlive the reader. One reader serves one event:
    // after_load and allowed_ gather what that event contained and are not reset.
    explicit EventReader(const Json& j) : j_(j) {}

    std::optional<int> after_load;  // the build index this event's chapter waits for

    std::string read(InputScriptEvent& out) {
        if (!j_.is_object()) return fmt::format("expected an object, got {}", shown(j_));

        auto at = j_.find("at");
        if (at == j_.end()) return "missing \"at\"";
        if (!at->is_number()) return fmt::format("\"at\" must be a number of seconds, got {}", shown(*at));
        out.at = at->get<double>();
        if (out.at < 0) return fmt::format("\"at\" must not be negative, got {}", shown(*at));

        std::string_view kind;
        for (auto k : kKinds) {
            if (!j_.contains(k)) continue;
            if (!kind.empty()) return fmt::format("more than one event kind: \"{}\" and \"{}\"", kind, k);
            kind = k;
        }
        if (kind.empty())
            return "no event kind: expected one of \"key\", \"button\", \"axis\", \"pointer\", \"touch\", "
                   "\"click\", \"send\", \"inspect\", \"quit\"";

        // This must come before the field check below, because read_kind is what puts the kind's
        // own fields into allowed_.
        std::string fault = read_kind(kind, j_.at(std::string(kind)), out);
        if (!fault.empty()) return fault;

        if (auto after = j_.find("after_load"); after != j_.end()) {
            // Only numbers written as integers count, so 2.0 is refused here, although a touch
            // index may be written that way. An unsigned value too large for long long turns
            // negative in the conversion and fails the range check, as does the -1 that stands for
            // everything that is not an integer.
            const bool whole = after->is_number_integer() || after->is_number_unsigned();
            const long long index = whole ? after->get<long long>() : -1;
            if (index < 0 || index >= kBuildIndices)
                return fmt::format("\"after_load\" must be a build index from 0 to {}, got {}",
                                   kBuildIndices - 1, shown(*after));
            after_load = int(index);
        }

        for (auto& [name, value] : j_.items()) {
            if (name == "at" || name == kind || name == "after_load" || allowed_.count(name)) continue;
            if (name == "comment") {
                if (!value.is_string()) return "\"comment\" must be a string";
                continue;
            }
            return fmt::format("unexpected field \"{}\" in this \"{}\" event", name, kind);
        }
        return {};
    }

private:
    std::string read_down(bool& down) {
        allowed_.insert("down");
        auto it = j_.find("down");
        if (it == j_.end()) return "missing \"down\"";
        if (!it->is_boolean()) return fmt::format("\"down\" must be true or false, got {}", shown(*it));
        down = it->get<bool>();
        return {};
    }

    static std::string read_number(const Json& obj, const char* name, const char* where, float& out) {
        auto it = obj.find(name);
        if (it == obj.end()) return fmt::format("{}missing \"{}\"", where, name);
        if (!float_number(*it))
            return fmt::format("{}\"{}\" must be a number, got {}", where, name, shown(*it));
        out = it->get<float>();
        return {};
    }

    std::string read_kind(std::string_view kind, const Json& v, InputScriptEvent& out) {
        if (kind == "key") {
            if (!v.is_string()) return fmt::format("\"key\" must be a key name, got {}", shown(v));
            auto name = v.get<std::string>();
            auto key = key_from_name(name);
            if (!key) return fmt::format("unknown key \"{}\"", name);
            // None has a table entry, so key_from_name finds it; it is refused here as a script
            // fault, where Input would only log a warning.
            if (*key == Key::None) return "key \"None\" cannot be pressed";
            KeyEv ev{*key, false};
            if (auto f = read_down(ev.down); !f.empty()) return f;
            out.what = ev;
        } else if (kind == "button") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty())
                return fmt::format("\"button\" must be a button name, got {}", shown(v));
            ButtonEv ev{v.get<std::string>(), false};
            if (auto f = read_down(ev.down); !f.empty()) return f;
            out.what = ev;
        } else if (kind == "axis") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty())
                return fmt::format("\"axis\" must be an axis name, got {}", shown(v));
            AxisEv ev{v.get<std::string>(), 0.0f};
            allowed_.insert("value");
            if (auto f = read_number(j_, "value", "", ev.value); !f.empty()) return f;
            out.what = ev;
        } else if (kind == "pointer") {
            // The size test has to stand before v[0] and v[1], since indexing past the end of a
            // const JSON array is undefined.
            if (!v.is_array() || v.size() != 2 || !float_number(v[0]) || !float_number(v[1]))
                return fmt::format("\"pointer\" must be [x, y] in pixels, got {}", shown(v));
            out.what = PointerEv{Vec2(v[0].get<float>(), v[1].get<float>())};
        } else if (kind == "touch") {
            if (!v.is_object()) return fmt::format("\"touch\" must be an object, got {}", shown(v));
            return read_touch(v, out);
        } else if (kind == "click") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty())
                return fmt::format("\"click\" must be the object path of a button, got {}", shown(v));
            out.what = ClickEv{v.get<std::string>()};
        } else if (kind == "send") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty())
                return fmt::format("\"send\" must be the object path to send to, got {}", shown(v));
            SendEv ev{v.get<std::string>(), {}, {}};
            allowed_.insert("message");
            allowed_.insert("arg");
            auto message = j_.find("message");
            if (message == j_.end()) return "missing \"message\"";
            if (!message->is_string() || message->get_ref<const std::string&>().empty())
                return fmt::format("\"message\" must be the name of a message, got {}", shown(*message));
            ev.message = message->get<std::string>();
            // A null "arg" still sets ev.arg, to a default Value, whereas leaving the field out
            // leaves the optional empty.
            if (auto arg = j_.find("arg"); arg != j_.end()) ev.arg = to_value(*arg);
            out.what = std::move(ev);
        } else if (kind == "inspect") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty())
                return fmt::format("\"inspect\" must be the path of an object, got {}", shown(v));
            out.what = InspectEv{v.get<std::string>()};
        } else {  // quit
            if (v != Json(true)) return fmt::format("\"quit\" must be true, got {}", shown(v));
            out.what = QuitEv{};
        }
        return {};
    }

    static std::string read_touch(const Json& v, InputScriptEvent& out) {
        TouchEv ev;
        auto index = v.find("index");
        if (index == v.end()) return "touch: missing \"index\"";
        // 2 and 2.0 both name finger 2; 2.5 is not whole and becomes -1, which the test below
        // refuses. The comparison is done in double so that 3000000000, above the largest int, is
        // refused before the cast that would be undefined for it.
        bool whole = index->is_number_integer() ||
                     (index->is_number_float() && std::floor(index->get<double>()) == index->get<double>());
        double i = whole ? index->get<double>() : -1.0;
        if (!whole || i < 0 || i > std::numeric_limits<int>::max())
            return fmt::format("touch: \"index\" must be a whole number >= 0, got {}", shown(*index));
        ev.finger_id = static_cast<int>(i);

        auto phase = v.find("phase");
        if (phase == v.end()) return "touch: missing \"phase\"";
        auto parsed = phase->is_string() ? touch_phase_from_name(phase->get<std::string>()) : std::nullopt;
        if (!parsed)
            return fmt::format(
                "touch: unknown phase {}: expected \"began\", \"moved\", \"stationary\", \"ended\" or "
                "\"cancelled\"",
                shown(*phase));
        ev.phase = *parsed;

        if (auto f = read_number(v, "x", "touch: ", ev.position.x); !f.empty()) return f;
        if (auto f = read_number(v, "y", "touch: ", ev.position.y); !f.empty()) return f;
        for (auto& [name, value] : v.items())
            if (name != "index" && name != "phase" && name != "x" && name != "y")
                return fmt::format("touch: unexpected field \"{}\"", name);
        out.what = ev;
        return {};
    }

    const Json& j_;
    std::set<std::string, std::less<>> allowed_;
};

}  // namespace

// Chapters are laid out in three steps: number the events, sort them, then cut the sorted list
// into ranges. Take four events with "at" 0, 5, 1 and 0.5, the third carrying "after_load". Their
// chapters are 0, 0, 1, 1, the sort swaps the last two, and the ranges [next, end) become [0, 2)
// and [2, 4).
std::optional<InputScript> InputScript::parse(std::string_view json_text, std::string_view source_name,
                                              std::string* error) {
    auto fail = [&](std::string message) -> std::optional<InputScript> {
        if (error) *error = prefix(source_name) + message;
        return std::nullopt;
    };

    if (auto fault = json_text_fault(json_text); !fault.empty()) return fail(fault);
    Json root;
    try {
        root = Json::parse(json_text.begin(), json_text.end());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        auto colon = what.find(": ", what.find("parse error"));
        // Searching from "parse error" with a space skips the "parse_error" inside the bracketed
        // tag, so the cut falls after "column 5: ". If no ": " is found, the whole text is used.
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        // e.byte counts from 1, so the offset is one less; 0 is kept as it is because subtracting
        // from it would wrap round.
        return fail(
            fmt::format("line {}: bad JSON: {}", json_line_of(json_text, e.byte ? e.byte - 1 : 0), detail));
    } catch (const Json::exception&) {
        return fail("bad JSON: a number out of range");  // 1e400: too large for a double
    }
    if (!root.is_array()) return fail(fmt::format("expected an array of events, got {}", shown(root)));

    InputScript script;
    script.events_.reserve(root.size());
    for (size_t i = 0; i < root.size(); ++i) {
        InputScriptEvent ev;
        EventReader reader(root[i]);
        std::string fault = reader.read(ev);
        if (!fault.empty()) return fail(fmt::format("event {}: {}", i, fault));
        // The new chapter is added before ev.chapter is worked out, so the event that carries
        // "after_load" is already in it and its own "at" counts from that load. begins stays empty
        // until scene_loaded fills it.
        if (reader.after_load) script.chapters_.push_back(Chapter{*reader.after_load, std::nullopt, 0, 0});
        ev.chapter = int(script.chapters_.size()) - 1;
        script.events_.push_back(std::move(ev));
    }
    // Chapter is compared first because times in different chapters count from different moments:
    // "at" 0 in chapter 1 still sorts after "at" 60 in chapter 0. The sort is stable so that a
    // press and a release at the same time do not change places.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputScriptEvent& a, const InputScriptEvent& b) {
                         return a.chapter != b.chapter ? a.chapter < b.chapter : a.at < b.at;
                     });
    // Each chapter's events now stand together; every chapter after the first has at least one.
    for (size_t i = 0; i < script.events_.size(); ++i)
        script.chapters_[script.events_[i].chapter].end = i + 1;
    // Chapter 0 keeps next at 0. If the first event of the file opens a chapter, chapter 0 is
    // empty with end 0, and chapter 1 starts at 0 as well.
    for (size_t c = 1; c < script.chapters_.size(); ++c)
        script.chapters_[c].next = script.chapters_[c - 1].end;
    return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& file, std::string* error) {
    auto text = read_text_file(file, error);
    if (!text) return std::nullopt;
    return parse(*text, file.string(), error);
}

// Each chapter's events are sorted, so its walk stops at the first one not yet due, and next never
// goes back, which is why an event is returned only once. With an event at 3 in chapter 0, and
// chapter 1 begun at 2 with an event at 0.5, a first call at time 3 returns the one due at 2.5 and
// then the one due at 3.
std::vector<InputScriptEvent> InputScript::take_due(double unscaled_time) {
    std::vector<std::pair<double, size_t>> due;  // (when, where in events_)
    for (Chapter& c : chapters_) {
        if (!c.begins) continue;
        while (c.next < c.end && *c.begins + events_[c.next].at <= unscaled_time + kDueSlack) {
            due.emplace_back(*c.begins + events_[c.next].at, c.next);
            ++c.next;
        }
    }
    // Chapters that both have events due in one frame give them in the order of their times.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<InputScriptEvent> out;
    out.reserve(due.size());
    for (const auto& [when, i] : due) out.push_back(events_[i]);
    return out;
}

// A load of any scene other than the one waited for is dropped, not remembered. Call this before
// take_due in the same frame if the chapter's events at 0 are to come out in that frame; otherwise
// they wait for the next take_due.
void InputScript::scene_loaded(int build_index, double unscaled_time) {
    // Chapters begin in file order: only the first one still waiting may take this load.
    for (Chapter& c : chapters_) {
        if (c.begins) continue;
        if (c.scene == build_index) c.begins = unscaled_time;
        return;
    }
}

// A chapter whose scene never loads keeps this false, as its events are never passed over. A
// script with no events is finished from the start.
bool InputScript::finished() const {
    return std::all_of(chapters_.begin(), chapters_.end(), [](const Chapter& c) { return c.next >= c.end; });
}

// A type added to the event variant needs an overload in Visitor, or std::visit does not compile.
bool apply(const InputScriptEvent& event, Input& input) {
    struct Visitor {
        Input& in;
        bool operator()(const KeyEv& e) const {
            in.key_event(e.key, e.down);
            return true;
        }
        bool operator()(const ButtonEv& e) const {
            // Scripts stand in for a player with a mouse: "Fire1" is the main pointer button, so
            // that the pointer reads as pressed too, not only the button.
            if (e.name == "Fire1")
                in.pointer_button(0, e.down);
            else
                in.button_event(e.name, e.down);
            return true;
        }
        bool operator()(const AxisEv& e) const {
            in.axis_override(e.name, e.value);
            return true;
        }
        bool operator()(const PointerEv& e) const {
            in.pointer_position(e.position);
            return true;
        }
        bool operator()(const TouchEv& e) const {
            in.touch_event(e.finger_id, e.phase, e.position);
            return true;
        }
        bool operator()(const ClickEv&) const { return false; }
        bool operator()(const SendEv&) const { return false; }
        bool operator()(const InspectEv&) const { return false; }
        bool operator()(const QuitEv&) const { return false; }
    };
    return std::visit(Visitor{input}, event.what);
}

}  // namespace si
