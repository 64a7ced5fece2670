/*
 * Checks and converts the single argument of a message sent by name. The kind looked up on the
 * target's components tells the reader which type to demand of the scene value, and the reader
 * then fills an Arg or returns an error text. The reverse conversion turns an Arg back into a
 * scene value.
 */
#include "engine/scene/message_arg.h"

#include <fmt/format.h>

#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"

namespace si {

std::optional<ArgKind> message_arg_kind(const SceneObject& target, std::string_view operation) {
    // Component order decides when several publish the same name; within one component an
    // operation wins over a routine.
    for (auto& c : target.components()) {
        if (const OperationInfo* op = c->type().operation(operation)) return op->arg;
        if (const RoutineInfo* r = c->type().routine(operation)) return r->arg;
    }
    return std::nullopt;
}

Value arg_value(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return Value(*i);
    if (auto* f = std::get_if<float>(&a)) return Value(double(*f));
    if (auto* s = std::get_if<std::string>(&a)) return Value(*s);
    if (auto* b = std::get_if<bool>(&a)) return Value(*b);
    if (auto* o = std::get_if<ObjectRef>(&a)) return object_path_value(o->get());
    // An Arg holding none of the types above is written as null.
    return Value();
}

// On each error return, out keeps its previous value, so check the returned text before using it.
std::string read_message_arg(Arg& out, ArgKind kind, const Value* v, const std::string& operation,
                             LoadContext& ctx) {
    // An explicit null counts the same as a missing argument.
    bool given = v && !v->is_null();
    if (kind == ArgKind::None) {
        if (given)
            return fmt::format("\"arg\": the operation \"{}\" takes no argument, got {}", operation,
                               v->kind_name());
        out = {};
        return {};
    }
    // Past this block v is non-null, which the lambda and the switch rely on when they dereference
    // it.
    if (!given) {
        if (kind == ArgKind::Object) {  // an empty object reference is a value like any other
            out = ObjectRef();
            return {};
        }
        return fmt::format("the operation \"{}\" takes {} argument: give it as \"arg\"", operation,
                           kind == ArgKind::Int ? "an int" : fmt::format("a {}", arg_kind_name(kind)));
    }
    auto wrong = [&](const char* what) {
        return fmt::format("\"arg\": the operation \"{}\" takes {}, got {}", operation, what, v->kind_name());
    };
    switch (kind) {
        case ArgKind::Int: {
            if (!v->is_number()) return wrong("a whole number");
            double d = v->as_number();
            if (d != double(int(d)))
                return fmt::format("\"arg\": the operation \"{}\" takes a whole number, got {}", operation,
                                   d);
            out = int(d);
            return {};
        }
        case ArgKind::Float:
            if (!v->is_number()) return wrong("a number");
            out = float(v->as_number());
            return {};
        case ArgKind::String:
            if (!v->is_string()) return wrong("a string");
            out = v->as_string();
            return {};
        case ArgKind::Bool:
            if (!v->is_bool()) return wrong("a boolean");
            out = v->as_bool();
            return {};
        case ArgKind::Object: {
            // Reading into a local keeps a failed lookup from touching out.
            ObjectRef r;
            if (auto err = FieldCodec<ObjectRef>::read(r, *v, ctx); !err.empty()) return "\"arg\": " + err;
            out = r;
            return {};
        }
        // None has already returned above; this case is not reached.
        case ArgKind::None:
            break;
    }
    return {};
}

}  // namespace si
