/*
 * Runs a shared state graph for one component: the graph supplies states and transitions, while
 * parameter values, clip bindings and the playback position live here. Access by name and the
 * frame step both begin with sync(), which notices a replaced controller and rebuilds that runtime
 * state before an index into it is used. Moving to a state goes through enter(), which bumps a
 * counter so that a step in progress can tell when an event handler has moved the graph on.
 * Parameter values of every type are stored as floats.
 */
#include "engine/animation/animator.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace si {

namespace {
// Lets a transition leave when summed steps fall a rounding error short: with exit time 1, a
// progress of 0.99999995 already counts.
constexpr double kExitTimeSlack = 1e-7;
constexpr float kTraceTolerance = 1e-4f;  // float parameters: smaller changes are not traced
}  // namespace

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller).about("the state graph (file path or inline)");
    t.field("speed", &Animator::speed)
        .about("multiplies every state's clip speed; 0 holds the clips while transitions still run");
    t.field("update_mode", &Animator::update_mode).about("Scaled or Unscaled time");
    t.operation("SetTrigger", &Animator::SetTrigger).about("sets the named trigger parameter");
    t.operation("ResetTrigger", &Animator::ResetTrigger).about("clears the named trigger parameter");
    t.operation("Play", &Animator::Play).about("switches to the named state at once");
}

// The key decides what is a repeat, not the message. Callers prefix it by kind of mistake, so one
// name can still warn once for each kind.
void Animator::warn_once(const std::string& key, const std::string& message) {
    if (warned_.insert(key).second) log_warning("Animator on \"{}\": {}", object().path(), message);
}

// Only changes are written: a parameter set to the value it has (every step, as game code does)
// would drown the trace.
template <typename V>
void Animator::trace_change(std::string_view name, V value) {
    if (Trace* t = world().trace())
        t->event("anim", {{"path", object().path()}, {"parameter", name}, {"value", value}});
}

// Brings the runtime state in line with the controller field, which code may assign at any moment.
// When nothing changed it costs two comparisons, so callers can run it every time.
void Animator::sync() {
    if (controller.get() != graph_) {
        // A new graph (set by scene data or code): fresh parameters, and a start at its default state.
        graph_ = controller.get();
        // While the old graph is held here, a new one cannot be allocated at its address and pass
        // for unchanged.
        keep_ = controller;
        params_.clear();
        // Keeps the graph's order, so an index from find_parameter() or from a condition fits
        // params_ too. The last value seeds traced: a float still at its default is not written.
        if (graph_)
            for (auto& p : graph_->parameters())
                params_.push_back({p.type, p.default_value, p.default_value});
        bindings_.assign(graph_ ? graph_->states().size() : 0, ClipBinding{});
        state_ = -1;
        restart_ = true;
    }
    // With no graph the flag stays up, and the start happens once a graph is set.
    if (restart_ && graph_) {
        restart_ = false;
        enter(graph_->default_state());
    }
}

void Animator::on_enabled() {
    AnimatedComponent::on_enabled();
    // Raised before sync(), so the default state is entered, and its first pose written, on
    // enabling and not at the next step.
    restart_ = true;
    sync();
}

// The pointer goes into params_, which a later sync() may rebuild, so use it before calling
// anything else. "doing" completes the warning: parameter "speed" is a Float; setting it as a Bool
// changes nothing.
Animator::Param* Animator::param(std::string_view name, AnimatorParameterType want, const char* doing) {
    sync();
    int i = graph_ ? graph_->find_parameter(name) : -1;
    if (i < 0) {
        warn_once("no:" + std::string(name), fmt::format("no parameter \"{}\"", name));
        return nullptr;
    }
    Param& p = params_[i];
    if (p.type != want) {
        warn_once("type:" + std::string(name),
                  fmt::format("parameter \"{}\" is a {}; {} a {} changes nothing", name, enum_name(p.type),
                              doing, enum_name(want)));
        return nullptr;
    }
    return &p;
}

void Animator::set_trigger(std::string_view name) {
    if (Param* p = param(name, AnimatorParameterType::Trigger, "setting it as")) {
        p->value = 1;
        trace_change(name, true);  // every pull of a trigger counts, set or not before
    }
}
void Animator::reset_trigger(std::string_view name) {
    if (Param* p = param(name, AnimatorParameterType::Trigger, "resetting it as")) p->value = 0;
}
bool Animator::get_trigger(std::string_view name) {
    Param* p = param(name, AnimatorParameterType::Trigger, "reading it as");
    return p && p->value != 0;
}
void Animator::set_bool(std::string_view name, bool value) {
    if (Param* p = param(name, AnimatorParameterType::Bool, "setting it as")) {
        const float v = value ? 1.0f : 0.0f;
        if (std::exchange(p->value, v) != v) trace_change(name, value);
    }
}
bool Animator::get_bool(std::string_view name) {
    Param* p = param(name, AnimatorParameterType::Bool, "reading it as");
    return p && p->value != 0;
}
void Animator::set_float(std::string_view name, float value) {
    if (Param* p = param(name, AnimatorParameterType::Float, "setting it as")) {
        p->value = value;
        // Against the value last written, not the one before: a speed that wobbles in its last
        // bit from frame to frame is no change, and a slow drift still shows once it adds up.
        if (!(std::abs(value - p->traced) <= kTraceTolerance)) {
            // From a traced 0, a value of 0.00006 is not written but 0.00012 is. The negated test
            // also lets a NaN through, as every comparison with one is false.
            p->traced = value;
            trace_change(name, double(value));
        }
    }
}
float Animator::get_float(std::string_view name) {
    Param* p = param(name, AnimatorParameterType::Float, "reading it as");
    return p ? p->value : 0.0f;
}
void Animator::set_integer(std::string_view name, int value) {
    if (Param* p = param(name, AnimatorParameterType::Int, "setting it as")) {
        if (std::exchange(p->value, float(value)) != float(value)) trace_change(name, value);
    }
}
int Animator::get_integer(std::string_view name) {
    Param* p = param(name, AnimatorParameterType::Int, "reading it as");
    return p ? int(p->value) : 0;
}
bool Animator::has_parameter(std::string_view name) {
    sync();
    return graph_ && graph_->find_parameter(name) >= 0;
}

bool Animator::play(std::string_view name) {
    sync();
    int i = graph_ ? graph_->find_state(name) : -1;
    if (i < 0) {
        warn_once("state:" + std::string(name), fmt::format("no state \"{}\"", name));
        return false;
    }
    // Also done when the state is already the current one, which starts it over. No conditions are
    // tested and no triggers used up.
    enter(i);
    return true;
}

std::string_view Animator::current_state() {
    sync();
    return graph_ && state_ >= 0 ? std::string_view(graph_->states()[state_].name) : std::string_view();
}

// Without a graph the current state is an empty name, so an empty argument has to be refused or it
// would match.
bool Animator::is_in_state(std::string_view name) {
    return !name.empty() && current_state() == name;
}

double Animator::state_time() {
    sync();
    return state_ >= 0 ? playback_.time : 0.0;
}

double Animator::state_normalized_time() {
    sync();
    return state_ >= 0 ? playback_.normalized_travel(graph_->states()[state_].clip.get()) : 0.0;
}

// The state's own wrap wins, then the clip's.
WrapMode Animator::wrap_of(const AnimatorStateInfo& s) const {
    WrapMode w = s.wrap != WrapMode::Default ? s.wrap : s.clip ? s.clip->wrap_mode() : WrapMode::Default;
    // A state does not end: a play-once clip holds its last pose until a transition leaves.
    return w == WrapMode::Default || w == WrapMode::Once ? WrapMode::ClampForever : w;
}

// Needs a valid index into graph_'s states: the default state, a find_state() hit or a
// transition's target.
void Animator::enter(int state) {
    state_ = state;
    ++pass_;
    playback_.restart();
    playback_.request_start();  // a state at a negative speed starts from its clip's end
    const AnimatorStateInfo& s = graph_->states()[state_];
    if (s.clip) {
        // The pose it starts in: its clip's end when it is going to run backwards.
        double start = double(s.speed) * speed < 0 ? s.clip->length() : 0.0;
        // State speed -1 and animator speed 2 give -2, so the first pose is the clip's end; a
        // product of 0 starts at 0.
        bindings_[state_].apply(*s.clip, start, *this);
    }
}

// An empty list holds, which is how a transition with only an exit time passes. Triggers are not
// cleared here, as a later condition may still fail.
bool Animator::holds(const AnimatorTransition& t) const {
    using Test = AnimatorCondition::Test;
    for (const AnimatorCondition& c : t.conditions) {
        float v = params_[c.parameter].value;
        bool ok = false;
        switch (c.test) {
            case Test::IsSet:
                ok = v != 0;
                break;
            case Test::Equals:
                ok = v == c.value;
                break;
            case Test::NotEquals:
                ok = v != c.value;
                break;
            case Test::Greater:
                ok = v > c.value;
                break;
            case Test::Less:
                ok = v < c.value;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::animate(double scaled_dt, double unscaled_dt) {
    sync();
    if (!graph_ || state_ < 0) return;
    // Writing the pose or running events may destroy this component, so this is tested after each
    // before a member is touched.
    Ref<Component> alive(this);
    const AnimatorControllerRef graph = keep_;  // an event may swap the controller
    // A frame of 0.02 s at animator speed 2 and state speed 0.5 moves the clip by 0.02 s.
    const double dt = (update_mode == AnimationUpdateMode::Unscaled ? unscaled_dt : scaled_dt) * speed;

    const AnimatorStateInfo& s = graph->states()[state_];
    passed_.clear();
    if (s.clip) {
        playback_.advance(*s.clip, wrap_of(s), dt * s.speed, passed_);
        bindings_[state_].apply(*s.clip, playback_.time, *this);
        if (!alive) return;
    } else {
        playback_.travelled += std::fabs(dt * s.speed);
    }
    if (!passed_.empty()) {
        auto events = passed_;
        // Compared instead of state_, so that a handler restarting the same state is noticed too.
        const int pass = pass_;
        fire_events(*this, events, [&] { return pass_ == pass && graph_ == graph.get(); });
        // An event that changed the state or the graph has decided this step.
        if (!alive || pass_ != pass || graph_ != graph.get()) return;
    }

    const double progress = playback_.normalized_travel(graph->states()[state_].clip.get());
    auto try_transition = [&](const AnimatorTransition& t) {
        if (t.has_exit_time && progress + kExitTimeSlack < t.exit_time) return false;
        if (!holds(t)) return false;
        // Done only once the transition is certain to be taken; a refused one leaves its triggers
        // set for the next.
        for (const AnimatorCondition& c : t.conditions)
            if (params_[c.parameter].type == AnimatorParameterType::Trigger) params_[c.parameter].value = 0;
        enter(t.to);
        return true;
    };
    // Skipping the current state keeps a condition that stays true from restarting its target at
    // every step.
    for (const AnimatorTransition& t : graph->transitions())
        if (t.from < 0 && t.to != state_ && try_transition(t)) return;
    // A transition from a state to itself is allowed here and restarts it.
    for (const AnimatorTransition& t : graph->transitions())
        if (t.from == state_ && try_transition(t)) return;
}

}  // namespace si
