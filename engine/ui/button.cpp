#include "engine/ui/button.h"

#include <fmt/format.h>

#include <optional>

#include "engine/scene/world.h"
#include "engine/ui/button_click_sound.h"

namespace si {

namespace {

// What the operation takes, from the first component of the target that publishes it (as an
// operation or as a routine: messages start routines too).
std::optional<ArgKind> operation_arg(const SceneObject& target, std::string_view operation) {
    for (auto& c : target.components()) {
        if (const OperationInfo* op = c->type().operation(operation)) return op->arg;
        if (const RoutineInfo* r = c->type().routine(operation)) return r->arg;
    }
    return std::nullopt;
}

std::string read_arg(Arg& out, ArgKind kind, const Value* v, const std::string& operation, LoadContext& ctx) {
    bool given = v && !v->is_null();
    if (kind == ArgKind::None) {
        if (given)
            return fmt::format("\"arg\": the operation \"{}\" takes no argument, got {}", operation,
                               v->kind_name());
        out = {};
        return {};
    }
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
            ObjectRef r;
            if (auto err = FieldCodec<ObjectRef>::read(r, *v, ctx); !err.empty()) return "\"arg\": " + err;
            out = r;
            return {};
        }
        case ArgKind::None:
            break;
    }
    return {};
}

}  // namespace

std::string FieldCodec<ButtonBinding>::read(ButtonBinding& out, const Value& v, LoadContext& ctx) {
    if (!v.is_object())
        return expected("a binding {\"target\": path, \"operation\": name, \"arg\": value}", v);
    for (auto& [key, value] : v.as_object())
        if (key != "target" && key != "operation" && key != "arg")
            return fmt::format("unknown key \"{}\" (a binding has \"target\", \"operation\" and \"arg\")",
                               key);
    const Value* target = v.find("target");
    if (!target || !target->is_string()) return "\"target\": expected the path of the object to call";
    const Value* operation = v.find("operation");
    if (!operation || !operation->is_string() || operation->as_string().empty())
        return "\"operation\": expected the name of an operation";

    ButtonBinding b;
    if (auto err = FieldCodec<ObjectRef>::read(b.target, *target, ctx); !err.empty())
        return "\"target\": " + err;
    b.operation = operation->as_string();
    std::optional<ArgKind> kind = operation_arg(*b.target, b.operation);
    if (!kind)
        return fmt::format("no component on \"{}\" has the operation \"{}\"", target->as_string(),
                           b.operation);
    if (auto err = read_arg(b.arg, *kind, v.find("arg"), b.operation, ctx); !err.empty()) return err;
    out = std::move(b);
    return {};
}

void FieldCodec<ButtonBinding>::remap(ButtonBinding& b, const CloneMap& m) {
    b.target.reset(m.map(b.target.get()));
    if (auto* r = std::get_if<ObjectRef>(&b.arg)) r->reset(m.map(r->get()));
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("target_image", &Button::target_image);
    t.field("on_click", &Button::on_click);
}

bool Button::click() {
    if (!clickable()) return false;
    // A binding may change this button, its list, or destroy it: work from copies.
    const std::string path = object().path();
    const auto bindings = on_click;
    const auto listeners = listeners_;
    if (auto* sound = object().get_component_in_parent<ButtonClickSound>()) sound->play();
    for (const ButtonBinding& b : bindings) {
        SceneObject* target = b.target.get();
        if (!target) {
            log_warning("button \"{}\": the target of \"{}\" is gone", path, b.operation);
            continue;
        }
        std::vector<Ref<Component>> comps;
        for (auto& c : target->components()) comps.emplace_back(c.get());
        bool taken = false;
        for (auto& c : comps)
            if (c && c->invoke(b.operation, b.arg)) taken = true;
        if (!taken)
            log_warning("button \"{}\": no component on \"{}\" has the operation \"{}\"", path,
                        target->path(), b.operation);
    }
    for (auto& l : listeners)
        if (l) l();
    return true;
}

Image* Button::image() const {
    if (Image* i = target_image.get()) return i;
    return get_component<Image>();
}

ButtonState Button::state() const {
    if (!clickable()) return ButtonState::Disabled;
    if (pressed_) return ButtonState::Pressed;
    if (hovered_) return ButtonState::Highlighted;
    return ButtonState::Normal;
}

void Button::on_disabled() {
    hovered_ = false;
    pressed_ = false;
}

}  // namespace si
