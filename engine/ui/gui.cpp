/*
 * Runs an immediate-mode GUI by replaying the components' GUI code once per event: Layout, the
 * frame's input, then Repaint. Buttons have no lasting objects; each is known by its place in the
 * order of calls, and active_id_ carries a press from its MouseDown to a MouseUp that may come
 * frames later. GUI code must therefore issue the same buttons in the same order between the two.
 * Layout, input and Repaint share one pointer position per frame, except that touch events bring
 * their own.
 */
#include "engine/ui/gui.h"

#include "engine/input/input.h"
#include "engine/scene/fields.h"

namespace si {

void GuiSkin::describe(RecordBuilder<GuiSkin>& r) {
    r.field("label_font_size", &GuiSkin::label_font_size, between(1, 1024));
    r.field("button_font_size", &GuiSkin::button_font_size, between(1, 1024));
    r.field("label_color", &GuiSkin::label_color);
    r.field("button_text_color", &GuiSkin::button_text_color);
    r.field("button_color", &GuiSkin::button_color);
}

Gui::Gui(World& world) : world_(world) {
    // The driver captures this, so the destructor has to remove it before the object is gone.
    world_.set_gui_driver([this] { run_frame(); });
}

Gui::~Gui() {
    world_.set_gui_driver(nullptr);
}

Gui& Gui::current() {
    return World::current().system<Gui>();
}

void Gui::run_frame() {
    Input& in = world_.input();
    const float h = float(in.screen_height());
    // Input counts y from the bottom, the GUI from the top: on a screen 1080 high, y = 1000
    // becomes 80.
    const Vec2 pointer = flip_point_y(in.pointer_position(), h);

    commands_.clear();
    run_event({GuiEventType::Layout, pointer});

    std::vector<Event> events;
    for (int b = 0; b < Input::kPointerButtonCount; ++b) {
        // Down before up: a click within one frame still reaches the button.
        if (in.pointer_down(b)) events.push_back({GuiEventType::MouseDown, pointer, b});
        if (in.pointer_up(b)) events.push_back({GuiEventType::MouseUp, pointer, b});
    }
    for (const Touch& t : in.touches()) {
        if (t.phase == TouchPhase::Began)
            events.push_back({GuiEventType::MouseDown, flip_point_y(t.position, h), 0});
        if (t.phase == TouchPhase::Ended)
            events.push_back({GuiEventType::MouseUp, flip_point_y(t.position, h), 0});
        // Takes effect while the list is still being built, so the held press is dropped before
        // any press or release of this frame is delivered.
        if (t.phase == TouchPhase::Cancelled) active_id_ = 0;  // a cancelled touch presses nothing
    }
    for (int k = 1; k < kKeyCount; ++k) {
        if (in.key_down(Key(k))) events.push_back({GuiEventType::KeyDown, pointer, 0, Key(k)});
        if (in.key_up(Key(k))) events.push_back({GuiEventType::KeyUp, pointer, 0, Key(k)});
    }
    for (const Event& e : events) run_event(e);

    run_event({GuiEventType::Repaint, pointer});
}

void Gui::run_event(const Event& e) {
    event_ = e.type;
    mouse_ = e.position;
    mouse_button_ = e.button;
    key_ = e.key;
    used_ = false;
    // Restarting the count at every event is what gives the nth button the same id each time. The
    // skin is reset per event too, not per component, so one set in an on_gui() also applies to
    // those that run after it in the same event.
    next_id_ = 0;
    skin_ = GuiSkin{};
    world_.run_gui_components();
    // The button the press began on did not answer the release (it was not drawn this time).
    if (e.type == GuiEventType::MouseUp && e.button == 0 && !used_) active_id_ = 0;
}

void Gui::label(const Rect& rect, std::string text) {
    if (event_ != GuiEventType::Repaint) return;
    GuiDrawCommand c;
    c.kind = GuiDrawKind::Label;
    c.rect = rect;
    c.text = std::move(text);
    c.font_size = skin_.label_font_size;
    c.text_color = skin_.label_color;
    commands_.push_back(std::move(c));
}

bool Gui::button(const Rect& rect, std::string text) {
    // Counted before the switch, whatever the event, so that ids stay in step. An extra button
    // appearing earlier in the order during a press shifts the later ids, and the release then
    // goes to a different button.
    const int id = ++next_id_;
    switch (event_) {
        case GuiEventType::MouseDown:
            // Where buttons overlap, the first one called takes the press, and used_ keeps the
            // later ones from claiming it.
            if (mouse_button_ == 0 && !used_ && rect.contains(mouse_)) {
                active_id_ = id;
                used_ = true;
            }
            return false;
        case GuiEventType::MouseUp:
            // The button that was pressed claims the release wherever the pointer is. Dragging off
            // before letting go thus ends the press and returns false.
            if (mouse_button_ == 0 && active_id_ == id) {
                active_id_ = 0;
                used_ = true;
                return rect.contains(mouse_);
            }
            return false;
        case GuiEventType::Repaint: {
            GuiDrawCommand c;
            c.kind = GuiDrawKind::Button;
            c.rect = rect;
            c.text = std::move(text);
            c.font_size = skin_.button_font_size;
            c.text_color = skin_.button_text_color;
            c.background = skin_.button_color;
            c.hovered = rect.contains(mouse_);
            // Depends on the held press alone, so it stays true while the pointer is dragged
            // outside; hovered tells the two cases apart.
            c.pressed = active_id_ == id;
            commands_.push_back(std::move(c));
            return false;
        }
        case GuiEventType::Layout:
        case GuiEventType::KeyDown:
        case GuiEventType::KeyUp:
            return false;
    }
    return false;
}

void Gui::draw_texture(const Rect& rect, const RenderTexture* texture, const Material* material,
                       GuiLayer layer) {
    if (event_ != GuiEventType::Repaint) return;
    if (!texture) {
        // Warned once per Gui, as a component usually repeats the same call every frame.
        if (!warned_null_texture_) log_warning("gui: draw_texture without a texture draws nothing");
        warned_null_texture_ = true;
        return;
    }
    GuiDrawCommand c;
    c.kind = GuiDrawKind::Texture;
    c.rect = rect;
    // Only the addresses are kept, so the texture and material must outlive the reading of
    // draw_commands().
    c.texture = texture;
    c.material = material;
    c.layer = layer;
    commands_.push_back(std::move(c));
}

}  // namespace si
