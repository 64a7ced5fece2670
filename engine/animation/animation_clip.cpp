/*
 * Builds animation clips from parsed data and evaluates their curves at a given time. Clip files
 * and inline objects both pass through from_value, which checks the description, parses curves and
 * events one by one and adds them to the new clip, the length growing as they arrive. Parsing
 * helpers return an error text, empty on success, and from_value puts the place in front of it, so
 * the first problem ends the parse and no half-built clip gets out. The checks on key order and
 * times are what evaluate relies on when it does a binary search over the keys.
 */
#include "engine/animation/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/asset_store.h"
#include "engine/scene/scene_data.h"

namespace si {

namespace {

// In seconds, and far shorter than a frame. It absorbs rounding from summed frame times in
// evaluate, and in from_value when a stated length is compared with the last key or event.
constexpr double kTimeSlack = 1e-7;

bool known_key(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Reports the first key that isn't in the list, together with the allowed ones, so a misspelt
// optional key fails loudly instead of being ignored. The caller must have checked that obj is an
// object.
std::string unknown_key_error(const Value& obj, std::initializer_list<std::string_view> keys) {
    for (auto& [k, v] : obj.as_object()) {
        if (known_key(k, keys)) continue;
        std::string list;
        for (auto key : keys) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", key);
        return fmt::format("unknown key \"{}\" (known: {})", k, list);
    }
    return {};
}

// A colour written the way scene fields write it: "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a].
bool read_colour(const Value& v, std::array<float, 4>& out, std::string* error) {
    // The colour codec wants a LoadContext, but a colour refers to no objects or assets, so this
    // one resolves nothing. The store is static because assets() has to return a reference that
    // outlives the call.
    struct NoContext : LoadContext {
        SceneObject* resolve_object(std::string_view) override { return nullptr; }
        AssetStore& assets() override {
            static AssetStore none{""};
            return none;
        }
    } ctx;
    Color c;
    if (auto err = FieldCodec<Color>::read(c, v, ctx); !err.empty()) {
        *error = err;
        return false;
    }
    out = {c.r, c.g, c.b, c.a};
    return true;
}

// What the values of one curve look like; decided by the property, or by the first key for fields.
struct ValueShape {
    // Numbers expected per key. Tangents are read with this count too, even for colours, whose
    // curve ends up with four values.
    int dimensions = 1;
    bool boolean = false;
    bool colour = false;  // strings "#RRGGBB" and 3-number arrays mean a colour (alpha 1)
};

// Reads one key value into four floats; places the shape doesn't use stay 0. Flags become 1 or 0,
// so they can share the storage of numeric keys. The shape is fixed for the whole curve, which is
// why a curve can't mix numbers and vectors.
std::string read_value(const Value& v, const ValueShape& shape, std::array<float, 4>& out) {
    out = {0, 0, 0, 0};
    if (shape.boolean) {
        if (!v.is_bool()) return expected("true or false", v);
        out[0] = v.as_bool() ? 1.0f : 0.0f;
        return {};
    }
    if (shape.colour) {
        std::string err;
        if (!read_colour(v, out, &err)) return err;
        return {};
    }
    if (shape.dimensions == 1) {
        if (!v.is_number()) return expected("number", v);
        out[0] = float(v.as_number());
        return {};
    }
    // The count must match exactly: a position key of [1, 2] is refused rather than filled up with
    // a zero.
    if (!v.is_array() || int(v.as_array().size()) != shape.dimensions)
        return fmt::format("expected an array of {} numbers", shape.dimensions);
    for (int i = 0; i < shape.dimensions; ++i) {
        const Value& e = v.as_array()[i];
        if (!e.is_number()) return fmt::format("expected an array of {} numbers", shape.dimensions);
        out[i] = float(e.as_number());
    }
    return {};
}

// For a field curve the first key says what the field holds.
std::string shape_from_first_value(const Value& v, ValueShape& shape) {
    if (v.is_bool()) {
        shape = {1, true, false};
    } else if (v.is_number()) {
        shape = {1, false, false};
    } else if (v.is_string()) {
        shape = {4, false, true};
    } else if (v.is_array() && v.as_array().size() >= 2 && v.as_array().size() <= 4) {
        shape = {int(v.as_array().size()), false, false};
    } else {
        return "expected a number, true/false, an array of 2 to 4 numbers or a colour \"#RRGGBB\"";
    }
    return {};
}

// A one-value curve takes a bare number, others an array with one slope per value. The shape
// passed on never has the colour flag, because the slopes of a colour are plain numbers and can't
// be written as "#RRGGBB".
std::string read_tangent(const Value& v, int dims, std::array<float, 4>& out) {
    if (dims == 1 && v.is_number()) {
        out = {float(v.as_number()), 0, 0, 0};
        return {};
    }
    ValueShape s{dims, false, false};
    return read_value(v, s, out);
}

// Fills in the target and its names. shape_known comes back false when the property text alone
// can't tell the value type; parse_curve then takes the shape from the first key.
std::string parse_target(const std::string& property, AnimationCurve& c, ValueShape& shape,
                         bool& shape_known) {
    shape_known = true;
    if (property == "position" || property == "rotation" || property == "scale") {
        c.target = property == "position"   ? CurveTarget::Position
                   : property == "rotation" ? CurveTarget::Rotation
                                            : CurveTarget::Scale;
        shape = {3, false, false};
        return {};
    }
    if (property == "active") {
        c.target = CurveTarget::Active;
        shape = {1, true, false};
        return {};
    }
    // Splits at the first dot, so "Light.intensity" gives component "Light" and field "intensity",
    // and anything after a second dot stays in the name. A dot at either end would leave one half
    // empty and is refused.
    auto dot = property.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == property.size())
        return fmt::format(
            "\"property\": unknown property \"{}\" (position, rotation, scale, active, material.<name> or "
            "<Component>.<field>)",
            property);
    std::string head = property.substr(0, dot), tail = property.substr(dot + 1);
    c.name = tail;
    if (head == "material") {
        c.target = CurveTarget::Material;
        shape_known = false;  // a float or a colour, from the first key
        return {};
    }
    c.target = CurveTarget::Field;
    c.component = head;
    shape_known = false;
    return {};
}

// Parses one curve into c, which is only complete when the returned text is empty. The order
// matters: the property settles the shape and the interpolation decides whether tangents are
// allowed, so both are read before the keys.
std::string parse_curve(const Value& v, AnimationCurve& c) {
    if (!v.is_object()) return expected("a curve object", v);
    if (auto err = unknown_key_error(v, {"path", "property", "interpolation", "keys"}); !err.empty())
        return err;
    if (const Value* p = v.find("path")) {
        if (!p->is_string()) return "\"path\": " + expected("a child path (string)", *p);
        // "." is another way to write the animated object itself and is stored as the empty path.
        c.path = p->as_string() == "." ? "" : p->as_string();
    }
    const Value* prop = v.find("property");
    if (!prop || !prop->is_string()) return "needs a \"property\" (position, rotation, scale, active, ...)";
    ValueShape shape;
    bool shape_known = false;
    if (auto err = parse_target(prop->as_string(), c, shape, shape_known); !err.empty()) return err;

    if (const Value* in = v.find("interpolation")) {
        if (!in->is_string()) return "\"interpolation\": " + expected("Linear, Constant or Smooth", *in);
        const auto names = si_enum_names(static_cast<CurveInterpolation*>(nullptr));
        auto it = std::find(names.begin(), names.end(), in->as_string());
        if (it == names.end())
            return fmt::format("\"interpolation\": unknown value \"{}\" (Linear, Constant or Smooth)",
                               in->as_string());
        // The position in the name list is the enum value, so SI_ENUM_NAMES must list the names in
        // the order of the enumerators.
        c.interpolation = CurveInterpolation(it - names.begin());
    }

    const Value* keys = v.find("keys");
    if (!keys || !keys->is_array() || keys->as_array().empty())
        return "needs \"keys\": a non-empty array of [time, value] or {\"t\", \"value\"}";
    // Parallel to c.keys: whether each key brought its own tangent. A given tangent of 0 must be
    // told apart from a missing one, which is computed once all the keys are known.
    std::vector<bool> given_in, given_out;
    for (size_t i = 0; i < keys->as_array().size(); ++i) {
        const Value& k = keys->as_array()[i];
        auto where = [&](const std::string& what) { return fmt::format("keys[{}]: {}", i, what); };
        const Value* t = nullptr;
        const Value* value = nullptr;
        const Value* in = nullptr;
        const Value* out = nullptr;
        // A short [time, value] key can't carry tangents. An array of another size leaves t and
        // value null and ends in the error below, as does a key that is neither an array nor an
        // object.
        if (k.is_array() && k.as_array().size() == 2) {
            t = &k.as_array()[0];
            value = &k.as_array()[1];
        } else if (k.is_object()) {
            if (auto err = unknown_key_error(k, {"t", "value", "in", "out"}); !err.empty()) return where(err);
            t = k.find("t");
            value = k.find("value");
            in = k.find("in");
            out = k.find("out");
        }
        if (!t || !value) return where("expected [time, value] or {\"t\": time, \"value\": value}");
        if (!t->is_number() || t->as_number() < 0 || !std::isfinite(t->as_number()))
            return where("the time must be a number of seconds, 0 or more");
        if (!shape_known) {
            if (auto err = shape_from_first_value(*value, shape); !err.empty()) return where(err);
            // Material values are a number or a colour, so flags and pairs are refused as soon as
            // the first key shows them.
            if (c.target == CurveTarget::Material && (shape.boolean || shape.dimensions == 2))
                return where("a material value is a number or a colour");
            // Three or four numbers on a material mean a colour. Setting the flag before the value
            // is read lets the colour codec handle this key and lets later keys use "#RRGGBB".
            if (c.target == CurveTarget::Material && shape.dimensions >= 3) shape.colour = true;
            shape_known = true;
        }
        Keyframe key;
        key.time = t->as_number();
        if (auto err = read_value(*value, shape, key.value); !err.empty()) return where(err);
        // Equal times pass: two keys at 1.0 make a jump there. Only going back in time is refused,
        // since evaluate needs the keys sorted.
        if (!c.keys.empty() && key.time < c.keys.back().time)
            return where(fmt::format("time {} comes before the previous key's time {}; keys go in time order",
                                     key.time, c.keys.back().time));
        if ((in || out) && c.interpolation != CurveInterpolation::Smooth)
            return where("\"in\" and \"out\" tangents are only for Smooth curves");
        if (in)
            if (auto err = read_tangent(*in, shape.dimensions, key.in_tangent); !err.empty())
                return where("\"in\": " + err);
        if (out)
            if (auto err = read_tangent(*out, shape.dimensions, key.out_tangent); !err.empty())
                return where("\"out\": " + err);
        given_in.push_back(in != nullptr);
        given_out.push_back(out != nullptr);
        c.keys.push_back(key);
    }
    // A colour given as [r, g, b] has three numbers per key in the data but four in the curve,
    // because the codec supplies the alpha.
    c.dimensions = shape.colour ? 4 : shape.dimensions;
    c.boolean = shape.boolean;
    if (c.boolean) {
        // The default interpolation is Linear, so the key itself is looked up to tell a written
        // "Linear", which is an error for flags, from one left out.
        if (v.find("interpolation") && c.interpolation != CurveInterpolation::Constant)
            return "\"interpolation\": flags step from key to key; leave it out or write Constant";
        c.interpolation = CurveInterpolation::Constant;
    }
    if (c.interpolation == CurveInterpolation::Smooth) {
        // Tangents not given: the slope between the neighbours; flat at the first and last key.
        const size_t n = c.keys.size();
        for (size_t i = 0; i < n; ++i) {
            std::array<float, 4> slope{};
            // Example: keys 0 at 0 s, 2 at 1 s and 6 at 3 s give the middle key a slope of (6 - 0)
            // / (3 - 0) = 2 per second. When both neighbours share one time, dt is 0 and the slope
            // stays 0 instead of dividing by zero.
            if (i > 0 && i + 1 < n) {
                double dt = c.keys[i + 1].time - c.keys[i - 1].time;
                for (int d = 0; d < c.dimensions; ++d)
                    slope[d] = dt > 0 ? float((c.keys[i + 1].value[d] - c.keys[i - 1].value[d]) / dt) : 0.0f;
            }
            if (!given_in[i]) c.keys[i].in_tangent = slope;
            if (!given_out[i]) c.keys[i].out_tangent = slope;
        }
    }
    return {};
}

// Parses one event. With no argument key, e.arg keeps its default, so the operation is called
// without one.
std::string parse_event(const Value& v, AnimationEvent& e) {
    if (!v.is_object()) return expected("an event object", v);
    if (auto err = unknown_key_error(v, {"time", "operation", "int", "float", "string", "bool"});
        !err.empty())
        return err;
    const Value* t = v.find("time");
    if (!t || !t->is_number() || t->as_number() < 0 || !std::isfinite(t->as_number()))
        return "needs a \"time\": seconds into the clip, 0 or more";
    e.time = t->as_number();
    const Value* op = v.find("operation");
    if (!op || !op->is_string() || op->as_string().empty()) return "needs an \"operation\": the name to call";
    e.operation = op->as_string();
    // Counted rather than stopped at the first, so that two arguments are reported instead of one
    // silently winning.
    int args = 0;
    if (const Value* a = v.find("int")) {
        // 3 and 3.0 pass, 3.5 doesn't.
        if (!a->is_number() || a->as_number() != std::floor(a->as_number()))
            return "\"int\": expected a whole number";
        e.arg = int(a->as_number());
        ++args;
    }
    if (const Value* a = v.find("float")) {
        if (!a->is_number()) return "\"float\": " + expected("number", *a);
        e.arg = float(a->as_number());
        ++args;
    }
    if (const Value* a = v.find("string")) {
        if (!a->is_string()) return "\"string\": " + expected("string", *a);
        e.arg = a->as_string();
        ++args;
    }
    if (const Value* a = v.find("bool")) {
        if (!a->is_bool()) return "\"bool\": " + expected("boolean", *a);
        e.arg = a->as_bool();
        ++args;
    }
    if (args > 1)
        return "an event takes one argument at most (one of \"int\", \"float\", \"string\", \"bool\")";
    return {};
}

// Cubic between two keys that passes through both values with the given slopes. Needs b.time >
// a.time, as it divides by the gap. Example: 0 at 0 s to 10 at 2 s with flat tangents, at t = 0.5:
// s = 0.25, h01 = 0.15625, result 1.5625, where a straight line would give 2.5.
std::array<float, 4> hermite(const Keyframe& a, const Keyframe& b, double t, int dims) {
    double h = b.time - a.time;
    double s = (t - a.time) / h;
    double s2 = s * s, s3 = s2 * s;
    // The weights of the start value, start slope, end value and end slope. The slopes are per
    // second while s runs from 0 to 1, so each is multiplied by h below.
    double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    std::array<float, 4> out{};
    for (int d = 0; d < dims; ++d)
        out[d] = float(h00 * a.value[d] + h10 * h * a.out_tangent[d] + h01 * b.value[d] +
                       h11 * h * b.in_tangent[d]);
    return out;
}

}  // namespace

// Finds the two keys around t and blends them; outside the keys the nearest end value holds.
// Example: linear keys 0 at 1 s and 10 at 3 s, at t = 1.5: s = 0.25, result 2.5. A curve without
// keys gives zeros.
std::array<float, 4> AnimationCurve::evaluate(double t) const {
    if (keys.empty()) return {};
    // The first key after t. A key reached within rounding counts as reached (30 frames of 1/60 s
    // land on a key at 0.5), and of several keys at one time the last wins: that is a jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), t + kTimeSlack,
                                 [](double v, const Keyframe& k) { return v < k.time; });
    if (next == keys.begin()) return keys.front().value;
    if (next == keys.end()) return keys.back().value;
    auto prev = std::prev(next);
    if (interpolation == CurveInterpolation::Constant || boolean) return prev->value;
    // Above zero even where keys share a time: prev is at or before t plus the slack and next is
    // after it, so the divisions by h are sound.
    double h = next->time - prev->time;
    // Within the slack t can lie just before prev; raising it to prev's time keeps the cubic from
    // running backwards past its start.
    if (interpolation == CurveInterpolation::Smooth)
        return hermite(*prev, *next, std::max(t, prev->time), dimensions);
    // The clamp does the same for the straight line: at t = 0.49999999 a key at 0.5 already counts
    // as reached, and s would come out slightly negative.
    double s = std::clamp((t - prev->time) / h, 0.0, 1.0);
    std::array<float, 4> out{};
    for (int d = 0; d < dimensions; ++d)
        out[d] = float(prev->value[d] + (next->value[d] - prev->value[d]) * s);
    return out;
}

std::string AnimationCurve::label() const {
    std::string prop;
    switch (target) {
        case CurveTarget::Position:
            prop = "position";
            break;
        case CurveTarget::Rotation:
            prop = "rotation";
            break;
        case CurveTarget::Scale:
            prop = "scale";
            break;
        case CurveTarget::Active:
            prop = "active";
            break;
        case CurveTarget::Material:
            prop = "material." + name;
            break;
        case CurveTarget::Field:
            prop = component + "." + name;
            break;
    }
    // The child path is joined with a dot, so a field curve on child "Lid" reads
    // "Lid.Light.intensity". Meant for reading; slashes inside the path are kept.
    return path.empty() ? prop : path + "." + prop;
}

void AnimationClip::set_length(double seconds) {
    // Negative input gives 0. So does NaN, thanks to the argument order: the comparison fails and
    // std::max returns its first argument.
    length_ = std::max(0.0, seconds);
}

void AnimationClip::add_curve(AnimationCurve curve) {
    // Looks only at the last key, so the keys must already be sorted by time. The length is read
    // before the curve is moved away.
    if (!curve.keys.empty()) length_ = std::max(length_, curve.keys.back().time);
    curves_.push_back(std::move(curve));
}

void AnimationClip::add_event(AnimationEvent event) {
    length_ = std::max(length_, event.time);
    // After any event at the same time, so that events at one time run in the order given.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](double t, const AnimationEvent& e) { return t < e.time; });
    // Inserting at the upper bound keeps events_ sorted whatever order they come in: adding times
    // 2, 1, 1 gives 1, 1, 2, with the two at 1 in the order they were added.
    events_.insert(at, std::move(event));
}

std::shared_ptr<AnimationClip> AnimationClip::from_value(const Value& v, const std::string& default_name,
                                                         std::string* error) {
    // Callers may pass a null error pointer; the text is then dropped and the null result alone
    // signals the failure.
    auto fail = [&](const std::string& what) -> std::shared_ptr<AnimationClip> {
        if (error) *error = what;
        return nullptr;
    };
    if (!v.is_object()) return fail(expected("a clip object", v));
    if (auto err = unknown_key_error(v, {"name", "length", "wrap", "curves", "events"}); !err.empty())
        return fail(err);
    // A name inside the description wins over the default. Clip files bring their file name as
    // default; inline clips bring none and must name themselves.
    std::string name = default_name;
    if (const Value* n = v.find("name")) {
        if (!n->is_string() || n->as_string().empty()) return fail("\"name\": expected a non-empty string");
        name = n->as_string();
    }
    if (name.empty()) return fail("an inline clip needs a \"name\"");
    auto clip = std::make_shared<AnimationClip>(name);

    if (const Value* w = v.find("wrap")) {
        const auto names = si_enum_names(static_cast<WrapMode*>(nullptr));
        auto it = w->is_string() ? std::find(names.begin(), names.end(), w->as_string()) : names.end();
        if (it == names.end())
            return fail(
                "\"wrap\": expected one of \"Default\", \"Once\", \"Loop\", \"PingPong\", \"ClampForever\"");
        // As with the interpolation, the index in the name list is used as the enum value. Without
        // "wrap" the clip keeps Default and leaves the choice to the component that plays it.
        clip->wrap_ = WrapMode(it - names.begin());
    }
    if (const Value* curves = v.find("curves")) {
        if (!curves->is_array()) return fail("\"curves\": expected an array of curves");
        for (size_t i = 0; i < curves->as_array().size(); ++i) {
            AnimationCurve c;
            if (auto err = parse_curve(curves->as_array()[i], c); !err.empty()) {
                // Adds the property to the message when it can be read, so the author of the data
                // can find the curve without counting entries.
                const Value* prop = curves->as_array()[i].find("property");
                std::string label = prop && prop->is_string() ? fmt::format(" ({})", prop->as_string()) : "";
                return fail(fmt::format("curves[{}]{}: {}", i, label, err));
            }
            clip->add_curve(std::move(c));
        }
    }
    if (const Value* events = v.find("events")) {
        if (!events->is_array()) return fail("\"events\": expected an array of events");
        for (size_t i = 0; i < events->as_array().size(); ++i) {
            AnimationEvent e;
            if (auto err = parse_event(events->as_array()[i], e); !err.empty())
                return fail(fmt::format("events[{}]: {}", i, err));
            clip->add_event(std::move(e));
        }
    }
    // Read after the curves and events, since by then length_ holds the time of the last one.
    // Leaving "length" out keeps that time; a longer value adds a hold at the end, and a shorter
    // one is an error.
    if (const Value* len = v.find("length")) {
        if (!len->is_number() || len->as_number() < 0 || !std::isfinite(len->as_number()))
            return fail("\"length\": expected seconds, 0 or more");
        double want = len->as_number();
        if (clip->length_ > want + kTimeSlack)
            return fail(fmt::format("\"length\": {} s is shorter than the last key or event ({} s)", want,
                                    clip->length_));
        clip->length_ = want;
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::load_asset(const std::filesystem::path& file, AssetStore&,
                                                         std::string* error) {
    auto doc = read_json_file(file, error);
    if (!doc) return nullptr;
    std::string err;
    // The file name without its extension is the fallback name, so "door_open.json" becomes
    // "door_open". The message goes to a local string first, so that the file's path can be put in
    // front of it.
    auto clip = from_value(*doc, file.stem().string(), &err);
    if (!clip && error) *error = fmt::format("{}: {}", file.string(), err);
    return clip;
}

// A null value gives a null clip and leaves the error alone, so a null result isn't a failure by
// itself; the caller has to look at the value or the error text too.
ClipRef read_clip(const Value& v, AssetStore& assets, std::string* error) {
    if (v.is_null()) return nullptr;
    if (v.is_string()) {
        std::string err;
        ClipRef clip = assets.get<AnimationClip>(v.as_string(), &err);
        if (!clip && error) *error = err;
        return clip;
    }
    // The empty default name is what makes "name" compulsory for an inline clip.
    if (v.is_object()) return AnimationClip::from_value(v, "", error);
    if (error) *error = expected("the path of a clip file or an inline clip object", v);
    return nullptr;
}

std::string FieldCodec<ClipRef>::read(ClipRef& out, const Value& v, LoadContext& ctx) {
    std::string err;
    ClipRef clip = read_clip(v, ctx.assets(), &err);
    // Tells a clip deliberately set to null, which is stored, from one that failed to load. On
    // failure out keeps its old value.
    if (!clip && !v.is_null()) return err;
    out = std::move(clip);
    return {};
}

// Writes just the clip's name, not its curves or events; an unset clip becomes an empty Value.
Value FieldCodec<ClipRef>::write(const ClipRef& v) {
    return v ? Value(v->name()) : Value();
}

}  // namespace si
