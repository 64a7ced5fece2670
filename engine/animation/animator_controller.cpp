/*
 * Builds an animator graph from parsed data and, on the first problem, gives up with a message
 * that says where it is. from_value() reads the parameters and states before the transitions,
 * because these refer to both by name and are stored with indexes instead. The parsing helpers
 * return an empty string for success and an error text otherwise, and the caller puts the place in
 * front. A graph file and an inline graph in a component's field go through the same from_value().
 */
#include "engine/animation/animator_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/asset_store.h"
#include "engine/scene/scene_data.h"

namespace si {

namespace {

// Reserved: a state may not carry this name, so a transition's "from" can only be read one way.
constexpr const char* kAnyState = "Any";

// Returns an error for the first key outside the list, so a misspelt setting is reported and not
// silently ignored. The value must already be known to be an object. A state with "spd" gives:
// unknown key "spd" (known: "name", "clip", "speed", "wrap").
std::string unknown_key(const Value& obj, std::initializer_list<std::string_view> keys) {
    for (auto& [k, v] : obj.as_object())
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
            std::string list;
            for (auto key : keys) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", key);
            return fmt::format("unknown key \"{}\" (known: {})", k, list);
        }
    return {};
}

const char* type_name(AnimatorParameterType t) {
    return enum_name(t).data();  // the names are string literals
}

// On an error p may be partly filled, and the caller drops it. Without a "default" the value stays
// 0, which also stands for false and for an unset trigger.
std::string parse_parameter(const Value& v, AnimatorParameter& p) {
    if (!v.is_object()) return expected("{\"name\", \"type\"}", v);
    if (auto err = unknown_key(v, {"name", "type", "default"}); !err.empty()) return err;
    const Value* n = v.find("name");
    if (!n || !n->is_string() || n->as_string().empty()) return "needs a \"name\"";
    p.name = n->as_string();
    const Value* t = v.find("type");
    // The null pointer serves only to select the enum by its type.
    const auto names = si_enum_names(static_cast<AnimatorParameterType*>(nullptr));
    // A missing or non-string type also ends as names.end(), so it shares the error for an unknown
    // name.
    auto it = t && t->is_string() ? std::find(names.begin(), names.end(), t->as_string()) : names.end();
    if (it == names.end()) return "\"type\": expected \"Float\", \"Int\", \"Bool\" or \"Trigger\"";
    // The position in the name list becomes the enum value, so SI_ENUM_NAMES must list the names
    // in the enum's order: "Bool" is found at 2, which is AnimatorParameterType::Bool.
    p.type = AnimatorParameterType(it - names.begin());
    if (const Value* d = v.find("default")) {
        switch (p.type) {
            case AnimatorParameterType::Float:
                if (!d->is_number()) return "\"default\": " + expected("number", *d);
                p.default_value = float(d->as_number());
                break;
            case AnimatorParameterType::Int:
                // 3.0 is a whole number here and passes; 3.5 does not.
                if (!d->is_number() || d->as_number() != std::floor(d->as_number()))
                    return "\"default\": expected a whole number";
                p.default_value = float(d->as_number());
                break;
            case AnimatorParameterType::Bool:
                if (!d->is_bool()) return "\"default\": " + expected("boolean", *d);
                p.default_value = d->as_bool() ? 1.0f : 0.0f;
                break;
            // Refuses the key itself, whatever its value, so even false is an error.
            case AnimatorParameterType::Trigger:
                return "\"default\": a trigger starts unset";
        }
    }
    return {};
}

// Finds the parameter first, because its type decides which tests are allowed. The index stored in
// c counts into params, so the list must already be complete and keep its order afterwards.
std::string parse_condition(const Value& v, const std::vector<AnimatorParameter>& params,
                            AnimatorCondition& c) {
    using Test = AnimatorCondition::Test;
    if (!v.is_object()) return expected("a condition object", v);
    if (auto err = unknown_key(v, {"parameter", "equals", "not_equals", "greater", "less"}); !err.empty())
        return err;
    const Value* n = v.find("parameter");
    if (!n || !n->is_string()) return "needs a \"parameter\"";
    auto it = std::find_if(params.begin(), params.end(), [&](auto& p) { return p.name == n->as_string(); });
    if (it == params.end()) return fmt::format("no parameter \"{}\"", n->as_string());
    c.parameter = int(it - params.begin());
    const AnimatorParameter& p = *it;

    struct Option {
        const char* key;
        Test test;
    };
    const Option options[] = {{"equals", Test::Equals},
                              {"not_equals", Test::NotEquals},
                              {"greater", Test::Greater},
                              {"less", Test::Less}};
    // These two stay null when the condition names no test; c.test then still has its initial
    // IsSet.
    const Value* given = nullptr;
    const char* key = nullptr;
    for (const Option& o : options)
        if (const Value* x = v.find(o.key)) {
            // A range takes two conditions in the same transition, such as "greater" 1 and "less"
            // 5, since all of them must hold.
            if (given)
                return "a condition makes one test (\"equals\", \"not_equals\", \"greater\" or \"less\")";
            given = x;
            key = o.key;
            c.test = o.test;
        }
    // The common start of the messages below, for example: parameter "jump" is a Trigger.
    const std::string what = fmt::format("parameter \"{}\" is a {}", p.name, type_name(p.type));
    switch (p.type) {
        case AnimatorParameterType::Trigger:
            if (given) return what + ": its condition is only that it is set (no \"" + key + "\")";
            c.test = Test::IsSet;
            return {};
        case AnimatorParameterType::Bool:
            if (!given) {
                c.test = Test::IsSet;
                return {};
            }
            // "not_equals" is refused even with a boolean, since "equals" with the opposite value
            // says the same.
            if (c.test != Test::Equals || !given->is_bool())
                return what + ": test it with \"equals\": true or false (or no test for true)";
            // The same 1 and 0 that Animator::set_bool() stores, so the exact float comparison in
            // Animator::holds() is reliable.
            c.value = given->as_bool() ? 1.0f : 0.0f;
            return {};
        case AnimatorParameterType::Float:
            // Equality is refused for a Float, where computed values seldom match exactly. A bare
            // condition is refused too, as a number has no set state to test.
            if (!given || (c.test != Test::Greater && c.test != Test::Less) || !given->is_number())
                return what + ": test it with \"greater\" or \"less\" and a number";
            c.value = float(given->as_number());
            return {};
        case AnimatorParameterType::Int:
            // Any of the four tests will do, but one is required: naming only the parameter is an
            // error.
            if (!given || !given->is_number() || given->as_number() != std::floor(given->as_number()))
                return what +
                       ": test it with \"equals\", \"not_equals\", \"greater\" or \"less\" and a whole "
                       "number";
            c.value = float(given->as_number());
            return {};
    }
    return {};
}

// Takes the bare list so that it also works while the graph is being built. Names match exactly,
// including case, and -1 means there is none.
int index_of(const std::vector<AnimatorStateInfo>& states, std::string_view name) {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

}  // namespace

int AnimatorController::find_state(std::string_view name) const {
    return index_of(states_, name);
}

// A linear search by exact name, run each time an animator reads or sets a parameter.
int AnimatorController::find_parameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return int(i);
    return -1;
}

// Returns null on failure, and the partly built graph is dropped with it, so a caller gets a
// complete graph or nothing. The error pointer may be null, and on success its string is left as
// it was.
std::shared_ptr<AnimatorController> AnimatorController::from_value(const Value& v, AssetStore& assets,
                                                                   std::string* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<AnimatorController> {
        if (error) *error = what;
        return nullptr;
    };
    if (!v.is_object()) return fail(expected("an animator graph object", v));
    if (auto err = unknown_key(v, {"name", "parameters", "states", "default_state", "transitions"});
        !err.empty())
        return fail(err);
    auto g = std::make_shared<AnimatorController>();

    if (const Value* params = v.find("parameters")) {
        if (!params->is_array()) return fail("\"parameters\": expected an array");
        for (size_t i = 0; i < params->as_array().size(); ++i) {
            AnimatorParameter p;
            if (auto err = parse_parameter(params->as_array()[i], p); !err.empty())
                return fail(fmt::format("parameters[{}]: {}", i, err));
            // Tested before the parameter is added, so it cannot find itself. Unique names are
            // what makes the lookup by name in conditions and in the animator unambiguous.
            if (g->find_parameter(p.name) >= 0)
                return fail(fmt::format("parameters[{}]: a second parameter named \"{}\"", i, p.name));
            g->parameters_.push_back(std::move(p));
        }
    }

    const Value* states = v.find("states");
    // At least one state is required because default_state_ stays 0 when the data names none, and
    // the animator enters that index without a further check.
    if (!states || !states->is_array() || states->as_array().empty())
        return fail("\"states\": expected a non-empty array of states");
    for (size_t i = 0; i < states->as_array().size(); ++i) {
        const Value& s = states->as_array()[i];
        auto at = [&](const std::string& what) { return fail(fmt::format("states[{}]: {}", i, what)); };
        if (!s.is_object()) return at(expected("a state object", s));
        if (auto err = unknown_key(s, {"name", "clip", "speed", "wrap"}); !err.empty()) return at(err);
        AnimatorStateInfo st;
        const Value* n = s.find("name");
        if (!n || !n->is_string() || n->as_string().empty()) return at("needs a \"name\"");
        st.name = n->as_string();
        if (st.name == kAnyState)
            return at("\"Any\" is the name transitions use for any state; pick another");
        if (index_of(g->states_, st.name) >= 0)
            return at(fmt::format("a second state named \"{}\"", st.name));
        if (const Value* c = s.find("clip")) {
            std::string err;
            st.clip = read_clip(*c, assets, &err);
            // An empty clip is an error unless the data says null, which, like leaving the key
            // out, makes a state that only waits.
            if (!st.clip && !c->is_null()) return at(fmt::format("state \"{}\": \"clip\": {}", st.name, err));
        }
        // Negative speeds are accepted: the animator then starts the state at its clip's end and
        // plays it backwards.
        if (const Value* sp = s.find("speed")) {
            if (!sp->is_number()) return at("\"speed\": " + expected("number", *sp));
            st.speed = float(sp->as_number());
        }
        if (const Value* w = s.find("wrap")) {
            const auto names = si_enum_names(static_cast<WrapMode*>(nullptr));
            auto it = w->is_string() ? std::find(names.begin(), names.end(), w->as_string()) : names.end();
            if (it == names.end())
                return at(
                    "\"wrap\": expected one of \"Default\", \"Once\", \"Loop\", \"PingPong\", "
                    "\"ClampForever\"");
            // As with parameter types, the names must be listed in the enum's order for this to
            // give the right mode.
            st.wrap = WrapMode(it - names.begin());
        }
        g->states_.push_back(std::move(st));
    }

    // Left out, the first state in the data is the default.
    if (const Value* d = v.find("default_state")) {
        if (!d->is_string()) return fail("\"default_state\": " + expected("a state name", *d));
        g->default_state_ = index_of(g->states_, d->as_string());
        if (g->default_state_ < 0)
            return fail(fmt::format("\"default_state\": no state \"{}\"", d->as_string()));
    }

    // Read last, when every state and parameter has its final index, so a transition may name a
    // state from anywhere in the list. The order is kept, and it matters: the animator takes the
    // first transition that fits.
    if (const Value* ts = v.find("transitions")) {
        if (!ts->is_array()) return fail("\"transitions\": expected an array");
        for (size_t i = 0; i < ts->as_array().size(); ++i) {
            const Value& t = ts->as_array()[i];
            auto at = [&](const std::string& what) {
                return fail(fmt::format("transitions[{}]: {}", i, what));
            };
            if (!t.is_object()) return at(expected("a transition object", t));
            if (auto err = unknown_key(t, {"from", "to", "conditions", "exit_time", "has_exit_time"});
                !err.empty())
                return at(err);
            const Value* from = t.find("from");
            const Value* to = t.find("to");
            if (!from || !from->is_string() || !to || !to->is_string())
                return at("needs \"from\" (a state or \"Any\") and \"to\" (a state)");
            AnimatorTransition tr;
            // -1 has two meanings at this point, "Any" and a name that was not found, so the name
            // is compared once more before it is reported as an error.
            tr.from = from->as_string() == kAnyState ? -1 : index_of(g->states_, from->as_string());
            if (from->as_string() != kAnyState && tr.from < 0)
                return at(fmt::format("\"from\": no state \"{}\"", from->as_string()));
            // "Any" fails here as a target, since no state can have that name.
            tr.to = index_of(g->states_, to->as_string());
            if (tr.to < 0) return at(fmt::format("\"to\": no state \"{}\"", to->as_string()));
            const std::string label = fmt::format("(\"{}\" -> \"{}\")", from->as_string(), to->as_string());
            if (const Value* cs = t.find("conditions")) {
                if (!cs->is_array()) return at(label + ": \"conditions\": expected an array");
                for (size_t j = 0; j < cs->as_array().size(); ++j) {
                    AnimatorCondition c;
                    if (auto err = parse_condition(cs->as_array()[j], g->parameters_, c); !err.empty())
                        return at(fmt::format("{}: conditions[{}]: {}", label, j, err));
                    tr.conditions.push_back(c);
                }
            }
            const Value* et = t.find("exit_time");
            const Value* het = t.find("has_exit_time");
            if (het && !het->is_bool())
                return at(label + ": \"has_exit_time\": " + expected("boolean", *het));
            // Values above 1 are fine: 2.5 leaves half way through the third pass of the clip.
            if (et && (!et->is_number() || et->as_number() < 0))
                return at(label + ": \"exit_time\": expected a normalised time, 0 or more");
            // An explicit "has_exit_time" wins; otherwise giving an "exit_time" turns it on. So
            // "exit_time" 0.8 alone waits for 0.8, "has_exit_time" true alone waits for the
            // initial 1, and false together with 0.8 does not wait at all.
            tr.has_exit_time = het ? het->as_bool() : et != nullptr;
            if (et) tr.exit_time = et->as_number();
            // An empty condition list holds at once, so without this rule such a transition would
            // be taken at the first step that reaches it. An "exit_time" switched off by
            // "has_exit_time" false does not count.
            if (!tr.has_exit_time && tr.conditions.empty())
                return at(label + ": a transition needs conditions, an exit time, or both");
            g->transitions_.push_back(std::move(tr));
        }
    }
    return g;
}

// A reading failure is reported by read_json_file() itself. Errors in the graph are collected in a
// local string first, so that the file's path can be put in front.
std::shared_ptr<AnimatorController> AnimatorController::load_asset(const std::filesystem::path& file,
                                                                   AssetStore& store, std::string* error) {
    auto doc = read_json_file(file, error);
    if (!doc) return nullptr;
    std::string err;
    auto g = from_value(*doc, store, &err);
    if (!g && error) *error = fmt::format("{}: {}", file.string(), err);
    return g;
}

std::string FieldCodec<AnimatorControllerRef>::read(AnimatorControllerRef& out, const Value& v,
                                                    LoadContext& ctx) {
    // Null is a valid value that clears the field, unlike a failed read, which returns a message.
    if (v.is_null()) {
        out.reset();
        return {};
    }
    std::string err;
    if (v.is_string()) {
        out = ctx.assets().get<AnimatorController>(v.as_string(), &err);
    } else if (v.is_object()) {
        // Each read of an inline object builds a graph of its own; a path goes through the asset
        // store instead. When either fails, the field is left empty and err holds the reason.
        out = AnimatorController::from_value(v, ctx.assets(), &err);
    } else {
        return expected("the path of an animator graph file or an inline graph object", v);
    }
    return out ? std::string() : err;
}

// Gives only a summary by state name, such as {"states": ["Idle", "Run"]}, and null when there is
// no graph. Parameters, clips and transitions are not part of it.
Value FieldCodec<AnimatorControllerRef>::write(const AnimatorControllerRef& v) {
    if (!v) return Value();
    Value::Array states;
    for (const AnimatorStateInfo& s : v->states()) states.push_back(Value(s.name));
    return Value(Value::Object{{"states", Value(std::move(states))}});
}

}  // namespace si
