#pragma once
// A pressable UI button. What a press does is scene data: a list of bindings, each naming an
// object, an operation and an optional argument, run in order on every component of that object
// that publishes the operation (the same table messages by name use).
//
// In scene data:
//   {"type": "Button", "interactable": true, "target_image": "Canvas/Btn_Start",
//    "on_click": [{"target": "GameManager", "operation": "Btn_Start"},
//                 {"target": "Menu", "operation": "LevelLoader", "arg": 3}]}
// Bindings are checked when the scene loads: the target must exist, some component on it must
// have the operation, and the argument must suit it (none for an operation without one; a whole
// number for int; a number for float; a string; a boolean; an object path for an object).

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"

namespace si {

struct ButtonBinding {
    ObjectRef target;
    std::string operation;
    Arg arg;
};

template <>
struct FieldCodec<ButtonBinding> {
    static std::string read(ButtonBinding& out, const Value& v, LoadContext& ctx);
    static void remap(ButtonBinding& b, const CloneMap& m);
    static Value write(const ButtonBinding& b);
    static std::string type_name() { return "binding {target, operation, arg}"; }
};

// Runs each binding's operation on the components of its target, in order. `sender` names who
// sends them in the log warnings: a binding whose target is gone, or whose operation no component
// of the target has, is a warning and the rest still run. The list is taken by value, since a
// binding may change or destroy its owner.
void run_bindings(std::vector<ButtonBinding> bindings, const std::string& sender);

enum class ButtonState { Normal, Highlighted, Pressed, Disabled };
SI_ENUM_NAMES(ButtonState, "Normal", "Highlighted", "Pressed", "Disabled")

class Button : public Component {
public:
    static constexpr const char* kTypeName = "Button";

    // Game code switches it with set_interactable, so that the trace shows the change.
    bool interactable = true;
    // The image that shows the button's state; empty means the Image on the button's own object.
    Ref<Image> target_image;
    std::vector<ButtonBinding> on_click;

    static void describe(TypeBuilder<Button>& t);

    // Runs the bindings in order, then the listeners added in code, if the button is active,
    // enabled and interactable, with the click sound of a ButtonClickSound at or above it.
    // Returns whether it ran. A binding whose target is gone, or whose
    // operation no component of the target has, is a log warning and the rest still run.
    bool click();
    bool clickable() const { return interactable && active_and_enabled(); }
    // Sets the flag; a change is an "interactable" trace event.
    void set_interactable(bool value);
    // Code-side handlers, run after the bindings. Not copied with the object.
    void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    Image* image() const;

    // For the front end: the pointer is over it / a pointer or finger went down on it and is held.
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    ButtonState state() const;

    void on_disabled() override;

private:
    friend class UiSystem;
    bool hovered_ = false;
    bool pressed_ = false;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace si
