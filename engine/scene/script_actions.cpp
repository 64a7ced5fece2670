/*
 * Finds an object by path or unique name, then either sends it a message or writes its state to
 * the trace. Both entry points go through find_script_target and pass its reason on to the caller.
 * A message argument is converted to the kind the target takes before anything runs, and
 * LiveContext resolves objects named inside it by the same lookup.
 */
#include "engine/scene/script_actions.h"

#include <fmt/format.h>

#include "engine/core/trace.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/fields.h"
#include "engine/scene/message_arg.h"
#include "engine/scene/world.h"

namespace si {

namespace {

// Object arguments name objects of the running world.
class LiveContext : public LoadContext {
public:
    explicit LiveContext(World& world) : world_(world) {}
    SceneObject* resolve_object(std::string_view path) override {
        // The lookup's reason is dropped here; the caller learns only that the object was not
        // found.
        return find_script_target(world_, path, nullptr);
    }
    AssetStore& assets() override { return world_.assets(); }

private:
    World& world_;
};

Value vec3_value(Vec3 v) {
    return Value(Value::Array{Value(double(v.x)), Value(double(v.y)), Value(double(v.z))});
}

}  // namespace

SceneObject* find_script_target(World& world, std::string_view path_or_name, std::string* why) {
    auto refuse = [&](std::string reason) -> SceneObject* {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    SceneObject* target = nullptr;
    // A slash makes it a path, looked up as such; without one, every object in the world is
    // compared by name, at any depth.
    if (path_or_name.find('/') != std::string_view::npos) {
        target = world.find_including_inactive(path_or_name);
    } else {
        int count = 0;
        for (auto& o : world.objects()) {
            if (o->destroyed() || o->name() != path_or_name) continue;
            // The first match is kept and counting goes on, so that the refusal can give the full
            // number: three objects named "Door" are reported as 3.
            if (++count == 1) target = o.get();
        }
        if (count > 1)
            return refuse(fmt::format("the name \"{}\" is not unique ({} objects)", path_or_name, count));
    }
    if (!target || target->destroyed()) return refuse(fmt::format("no object \"{}\"", path_or_name));
    return target;
}

bool send_by_name(World& world, std::string_view path_or_name, const std::string& message, const Value* arg,
                  std::string* why) {
    SceneObject* target = find_script_target(world, path_or_name, why);
    if (!target) return false;
    auto kind = message_arg_kind(*target, message);
    // The kind comes from the target's own components, so an empty result means that none of them
    // takes the message.
    if (!kind) {
        if (why)
            *why = fmt::format("no component on \"{}\" has the operation \"{}\"", target->path(), message);
        return false;
    }
    LiveContext ctx(world);
    Arg value;
    // An empty error text means success. The target is not messaged until the argument has been
    // read in full.
    if (auto err = read_message_arg(value, *kind, arg, message, ctx); !err.empty()) {
        if (why) *why = err;
        return false;
    }
    target->send_message(message, value);
    return true;
}

Value inspection(const SceneObject& object) {
    const Transform& t = object.transform();
    Value::Array components;
    for (const auto& c : object.components()) {
        Value::Object fields;
        // A field without a writer is still listed, with a default Value. The cast gives the
        // writer the pointer type it expects for this component's class.
        for (const FieldInfo& f : c->type().fields)
            fields.emplace_back(f.name, f.write ? f.write(c->type().cast_to_self(c.get())) : Value());
        components.push_back(Value(Value::Object{{"type", Value(c->type().name)},
                                                 {"enabled", Value(c->enabled())},
                                                 {"fields", Value(std::move(fields))}}));
    }
    // trace_inspection reads these entries by position, so their order must match its indexes.
    return Value(Value::Object{{"active_self", Value(object.active_self())},
                               {"active_in_hierarchy", Value(object.active_in_hierarchy())},
                               {"tag", Value(object.tag())},
                               {"layer", Value(object.layer())},
                               {"position", vec3_value(t.position())},
                               {"rotation", vec3_value(t.euler_angles_world())},
                               {"scale", vec3_value(t.lossy_scale())},
                               {"components", Value(std::move(components))}});
}

bool trace_inspection(World& world, std::string_view path_or_name, std::string* why) {
    SceneObject* target = find_script_target(world, path_or_name, why);
    if (!target) return false;
    // Without a trace nothing is written, yet the result is true: false is kept for a target that
    // was not found.
    if (Trace* trace = world.trace()) {
        Value v = inspection(*target);
        // Indexes follow the order in inspection, from 0 for active_self to 7 for components.
        const auto& o = v.as_object();
        // Flat fields, as every trace event has, with the components as nested values.
        trace->event("inspect", {{"path", target->path()},
                                 {"active_self", o[0].second},
                                 {"active_in_hierarchy", o[1].second},
                                 {"tag", o[2].second},
                                 {"layer", o[3].second},
                                 {"position", o[4].second},
                                 {"rotation", o[5].second},
                                 {"scale", o[6].second},
                                 {"components", o[7].second}});
    }
    return true;
}

}  // namespace si
