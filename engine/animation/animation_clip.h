#pragma once
// An animation clip: keyframed curves on the animated object and its children (transform, active
// flag, material values, described component fields) and events that run a named operation at a
// clip time. Clips are immutable once built and shared between every component that plays them;
// the legacy Animation component and the Animator use the same clips.
//
// Clips come from files under assets/clips/ or inline in scene data; the format is in
// docs/formats/animation.md.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/scene/fields.h"

namespace si {

class AssetStore;

// How a clip goes on at its end. Default means "whatever the component that plays it says"
// (Once when it says nothing either).
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };
SI_ENUM_NAMES(WrapMode, "Default", "Once", "Loop", "PingPong", "ClampForever")

enum class CurveInterpolation { Linear, Constant, Smooth };
SI_ENUM_NAMES(CurveInterpolation, "Linear", "Constant", "Smooth")

// What a curve drives on its target object.
enum class CurveTarget {
    Position,  // local position, 3 values
    Rotation,  // local Euler angles in degrees, 3 values, interpolated per angle (so 0 -> 360 spins)
    Scale,     // local scale, 3 values
    Active,    // the object's own active flag
    Material,  // a named material value (float or colour), through AnimatedPropertySink
    Field,     // a described field of a component on the target (float, bool, colour, vector)
};

struct Keyframe {
    double time = 0;
    std::array<float, 4> value{};
    // Slopes per second for Smooth curves (left and right of the key).
    std::array<float, 4> in_tangent{};
    std::array<float, 4> out_tangent{};
};

struct AnimationCurve {
    std::string path;  // child path from the animated object; empty for the object itself
    CurveTarget target = CurveTarget::Position;
    std::string component;  // Field: the component type name
    std::string name;       // Material: the property name; Field: the field name
    int dimensions = 3;     // values per key, 1 to 4
    bool boolean = false;   // values are flags (always stepped)
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<Keyframe> keys;  // sorted by time

    // The value at time t: the first key's value before it, the last key's after it.
    std::array<float, 4> evaluate(double t) const;
    // "Lid.active", "position", "Light.intensity" for messages.
    std::string label() const;
};

struct AnimationEvent {
    double time = 0;
    std::string operation;
    Arg arg;  // none, int, float, string or bool
};

class AnimationClip {
public:
    // A clip file: its name is the "name" inside, else the file's name without ".json".
    [[nodiscard]] static std::shared_ptr<AnimationClip> load_asset(const std::filesystem::path& file,
                                                                   AssetStore& store, std::string* error);
    // A clip description (the object a clip file holds). Errors say where inside the description.
    [[nodiscard]] static std::shared_ptr<AnimationClip> from_value(const Value& v,
                                                                   const std::string& default_name,
                                                                   std::string* error);

    explicit AnimationClip(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    double length() const { return length_; }
    WrapMode wrap_mode() const { return wrap_; }
    const std::vector<AnimationCurve>& curves() const { return curves_; }
    const std::vector<AnimationEvent>& events() const { return events_; }  // sorted by time

    // Building in code. The length grows to cover every key and event added.
    void set_length(double seconds);
    void set_wrap_mode(WrapMode w) { wrap_ = w; }
    void add_curve(AnimationCurve curve);
    void add_event(AnimationEvent event);

private:
    std::string name_;
    double length_ = 0;
    WrapMode wrap_ = WrapMode::Default;
    std::vector<AnimationCurve> curves_;
    std::vector<AnimationEvent> events_;
};

using ClipRef = std::shared_ptr<const AnimationClip>;

// A clip in scene or graph data: the path of a clip file ("clips/door_open.json"), an inline clip
// object (which must have a "name"), or null.
[[nodiscard]] ClipRef read_clip(const Value& v, AssetStore& assets, std::string* error);

template <>
struct FieldCodec<ClipRef> {
    static std::string read(ClipRef& out, const Value& v, LoadContext& ctx);
    static void remap(ClipRef&, const CloneMap&) {}
    static Value write(const ClipRef& v);
    static std::string type_name() { return "animation clip (path or inline)"; }
};

}  // namespace si
