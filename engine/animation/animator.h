#pragma once
// The animator: a state graph (AnimatorController) driven by named parameters.
//
// Each animation step the current state's clip moves on (state speed x animator speed), its pose
// is written and its events run; then the transitions are tried once: those from any state first,
// then those from the current state, each in data order. The first whose conditions all hold (and
// whose exit time, if it has one, is reached) switches to its target state at once; the triggers
// it tested are used up. Parameters keep their values while the animator is disabled; enabling it
// (again) starts the graph at its default state. A play-once clip in a state holds its last pose.
// Every change of a parameter's value, and every trigger set, is written to the trace ("anim");
// a float only once it has moved more than 1e-4 from the value last written.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/clip_playback.h"

namespace si {

class Animator : public AnimatedComponent {
public:
    static constexpr const char* kTypeName = "Animator";

    AnimatorControllerRef controller;
    float speed = 1;  // multiplies every state's speed; 0 holds the clips (transitions still run)
    AnimationUpdateMode update_mode = AnimationUpdateMode::Scaled;

    static void describe(TypeBuilder<Animator>& t);

    // Parameters by name. An unknown name, or the wrong kind, is a warning (once per name) and
    // changes nothing; reading one gives 0 / false.
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    bool get_trigger(std::string_view name);
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name);
    void set_float(std::string_view name, float value);
    float get_float(std::string_view name);
    void set_integer(std::string_view name, int value);
    int get_integer(std::string_view name);
    bool has_parameter(std::string_view name);

    // Jumps to a state now, from its start; false (with a warning) when there is none.
    bool play(std::string_view state);
    // The current state's name; empty with no graph.
    std::string_view current_state();
    bool is_in_state(std::string_view state);
    // Clip time of the current state, and its travel over its clip's length (1.5 = half way
    // through the second pass).
    double state_time();
    double state_normalized_time();

    void on_enabled() override;
    void animate(double scaled_dt, double unscaled_dt) override;

private:
    struct Param {
        AnimatorParameterType type;
        float value;
        float traced;  // the value last written to the trace (floats)
    };
    void sync();
    Param* param(std::string_view name, AnimatorParameterType want, const char* doing);
    void enter(int state);
    bool holds(const AnimatorTransition& t) const;
    WrapMode wrap_of(const AnimatorStateInfo& s) const;
    void warn_once(const std::string& key, const std::string& message);
    template <typename V>
    void trace_change(std::string_view name, V value);
    void SetTrigger(std::string name) { set_trigger(name); }
    void ResetTrigger(std::string name) { reset_trigger(name); }
    void Play(std::string state) { play(state); }

    const AnimatorController* graph_ = nullptr;  // the graph the runtime state below belongs to
    AnimatorControllerRef keep_;                 // keeps it alive while it is in use
    std::vector<Param> params_;
    bool restart_ = true;
    int state_ = -1;
    int pass_ = 0;  // changes on every state change
    ClipPlayback playback_;
    std::vector<ClipBinding> bindings_;  // one per state
    std::vector<const AnimationEvent*> passed_;
    std::set<std::string> warned_;
};

}  // namespace si
