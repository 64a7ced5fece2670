/*
 * Turns press bindings between scene data and checked values, and carries out a press. Loading
 * resolves each target and checks its operation and argument, but a target can vanish later, so a
 * press looks at it again before calling. A press passes from click() through run_bindings() to
 * the target's components, then to the listeners added in code. What the button shows is worked
 * out on demand from its flags rather than stored.
 */
#include "engine/ui/button.h"

#include <fmt/format.h>

#include <optional>

#include "engine/core/trace.h"
#include "engine/scene/message_arg.h"
#include "engine/scene/world.h"
#include "engine/ui/button_click_sound.h"

namespace si {

// Returns an empty string on success, otherwise the error text. The result is built in a local and
// moved to `out` last, so a failed read leaves `out` as it was.
std::string FieldCodec<ButtonBinding>::read(ButtonBinding& out, const Value& v, LoadContext& ctx) {
    if (!v.is_object())
        return expected("a binding {\"target\": path, \"operation\": name, \"arg\": value}", v);
    // Without this a misspelt key such as "args" would pass unnoticed and its value would be
    // dropped.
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
    // The kind of argument is looked up on the resolved target, so target and operation must be
    // read before the argument.
    std::optional<ArgKind> kind = message_arg_kind(*b.target, b.operation);
    if (!kind)
        return fmt::format("no component on \"{}\" has the operation \"{}\"", target->as_string(),
                           b.operation);
    if (auto err = read_message_arg(b.arg, *kind, v.find("arg"), b.operation, ctx); !err.empty()) return err;
    out = std::move(b);
    return {};
}

// An object argument is mapped as well as the target, since both can refer to objects that were
// cloned.
void FieldCodec<ButtonBinding>::remap(ButtonBinding& b, const CloneMap& m) {
    b.target.reset(m.map(b.target.get()));
    if (auto* r = std::get_if<ObjectRef>(&b.arg)) r->reset(m.map(r->get()));
}

Value FieldCodec<ButtonBinding>::write(const ButtonBinding& b) {
    Value::Object o{{"target", object_path_value(b.target.get())}, {"operation", Value(b.operation)}};
    if (!std::holds_alternative<std::monostate>(b.arg)) o.emplace_back("arg", arg_value(b.arg));
    return Value(std::move(o));
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable).about("whether it can be pressed; off shows it disabled");
    t.field("target_image", &Button::target_image)
        .about("the image that shows its state; empty: the one on this object");
    t.field("on_click", &Button::on_click).about("operations run in order on each press");
}

void run_bindings(std::vector<ButtonBinding> bindings, const std::string& sender) {
    for (const ButtonBinding& b : bindings) {
        SceneObject* target = b.target.get();
        if (!target) {
            log_warning("{}: the target of \"{}\" is gone", sender, b.operation);
            continue;
        }
        // Refs are held because an operation may destroy components or change the target's list;
        // those gone by their turn are skipped.
        std::vector<Ref<Component>> comps;
        for (auto& c : target->components()) comps.emplace_back(c.get());
        bool taken = false;
        for (auto& c : comps)
            if (c && c->invoke(b.operation, b.arg)) taken = true;
        if (!taken)
            log_warning("{}: no component on \"{}\" has the operation \"{}\"", sender, target->path(),
                        b.operation);
    }
}

bool Button::click() {
    if (!clickable()) return false;
    // A binding may change this button, its list, or destroy it: work from copies.
    const std::string path = object().path();
    auto bindings = on_click;
    const auto listeners = listeners_;
    // The sound needs the button, so it plays before the bindings; after it no member is touched.
    if (auto* sound = object().get_component_in_parent<ButtonClickSound>()) sound->play();
    run_bindings(std::move(bindings), fmt::format("button \"{}\"", path));
    for (auto& l : listeners)
        if (l) l();
    return true;
}

void Button::set_interactable(bool value) {
    if (interactable == value) return;
    interactable = value;
    if (Trace* t = world().trace()) t->event("interactable", {{"path", object().path()}, {"value", value}});
}

Image* Button::image() const {
    if (Image* i = target_image.get()) return i;
    return get_component<Image>();
}

ButtonState Button::state() const {
    // The order sets the priority: a button both hovered and held is Pressed, and one that can't
    // be clicked is Disabled whatever its flags.
    if (!clickable()) return ButtonState::Disabled;
    if (pressed_) return ButtonState::Pressed;
    if (hovered_) return ButtonState::Highlighted;
    return ButtonState::Normal;
}

// Otherwise a button disabled while held would show as Pressed once enabled again.
void Button::on_disabled() {
    hovered_ = false;
    pressed_ = false;
}

}  // namespace si
