#pragma once
// An animator's state graph, from data: parameters, states (each with a clip and a speed) and
// transitions between them on parameter conditions, with an optional exit time. Immutable once
// read and shared by every animator that uses it. The format is in docs/formats/animation.md.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"

namespace si {

class AssetStore;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
SI_ENUM_NAMES(AnimatorParameterType, "Float", "Int", "Bool", "Trigger")

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float default_value = 0;  // a number; 0 or 1 for Bool and Trigger
};

struct AnimatorCondition {
    enum class Test { IsSet, Equals, NotEquals, Greater, Less };
    int parameter = 0;        // index into the parameters
    Test test = Test::IsSet;  // IsSet: a trigger that is set or a Bool that is true
    float value = 0;
};

struct AnimatorStateInfo {
    std::string name;
    ClipRef clip;  // may be empty: a state that only waits
    float speed = 1;
    WrapMode wrap = WrapMode::Default;  // Default: the clip's own; a play-once clip holds its end
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state (never to the state it is already in)
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool has_exit_time = false;
    double exit_time = 1;  // normalised time of the state (1 = one pass of its clip)
};

class AnimatorController {
public:
    [[nodiscard]] static std::shared_ptr<AnimatorController> load_asset(const std::filesystem::path& file,
                                                                        AssetStore& store,
                                                                        std::string* error);
    // A graph description. Clip paths inside it are read through `assets`.
    [[nodiscard]] static std::shared_ptr<AnimatorController> from_value(const Value& v, AssetStore& assets,
                                                                        std::string* error);

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorStateInfo>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    int default_state() const { return default_state_; }
    int find_state(std::string_view name) const;
    int find_parameter(std::string_view name) const;

private:
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorStateInfo> states_;
    std::vector<AnimatorTransition> transitions_;
    int default_state_ = 0;
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// A graph field: the path of a graph file, an inline graph object, or null.
template <>
struct FieldCodec<AnimatorControllerRef> {
    static std::string read(AnimatorControllerRef& out, const Value& v, LoadContext& ctx);
    static void remap(AnimatorControllerRef&, const CloneMap&) {}
    static Value write(const AnimatorControllerRef& v);
    static std::string type_name() { return "animator graph (path or inline)"; }
};

}  // namespace si
