#pragma once
// The immediate-mode GUI: components draw labels, buttons and textures from on_gui(), every frame,
// with rectangles in pixels whose origin is the TOP left of the screen, y down (engine/ui/rect.h
// converts to and from the bottom-left screen rectangles of the rest of the UI).
//
// Each frame the world's GUI pass calls on_gui() once per event:
//   Layout, then one MouseDown / MouseUp event for each pointer button or finger that went down or
//   up in the frame (a finger counts as pointer button 0), one KeyDown / KeyUp for each key that
//   went down or up, then Repaint.
// Only the Repaint event records draw commands; a front end reads them after the frame through
// draw_commands(). They stay until the next frame's Layout.
//
//   void Lock::on_gui() {
//       Gui& gui = Gui::current();
//       if (gui.button(abort_rect, abort_text)) Exit();   // true once, in the event that ends the press
//       gui.label(health_rect, health_text);
//   }

#include <string>
#include <vector>

#include "engine/input/keys.h"
#include "engine/math/math.h"
#include "engine/scene/world.h"
#include "engine/ui/rect.h"

namespace si {

class RenderTexture;
class Material;
template <typename S>
class RecordBuilder;

enum class GuiEventType { Layout, Repaint, MouseDown, MouseUp, KeyDown, KeyUp };

// How labels and buttons look. A described record, so a component can carry one as a field and
// apply it with gui.skin() = my_skin; the skin goes back to the default at every event.
struct GuiSkin {
    int label_font_size = 14;
    int button_font_size = 14;
    Color label_color = Color::white;
    Color button_text_color = Color::white;
    Color button_color{0.25f, 0.25f, 0.25f, 1.0f};
    static void describe(RecordBuilder<GuiSkin>& r);
};

enum class GuiDrawKind { Label, Button, Texture };

// Where a front end draws a command: over the canvases (the default, as labels and buttons of
// puzzles need), or under them (a picture that is part of the HUD, so that panels cover it).
enum class GuiLayer { AboveCanvases, BelowCanvases };

struct GuiDrawCommand {
    GuiDrawKind kind = GuiDrawKind::Label;
    Rect rect;  // GUI pixels, origin top left
    std::string text;
    const RenderTexture* texture = nullptr;
    const Material* material = nullptr;
    int font_size = 0;
    Color text_color;
    Color background;      // buttons
    bool hovered = false;  // buttons: the pointer is inside
    bool pressed = false;  // buttons: a press began on it and is held
    GuiLayer layer = GuiLayer::AboveCanvases;
};

class Gui : public WorldSystem {
public:
    explicit Gui(World& world);
    ~Gui() override;

    // The GUI of the running world (made on first use; it takes over the world's GUI pass).
    static Gui& current();

    GuiEventType event_type() const { return event_; }
    // The pointer in GUI pixels (top left), as of this event.
    Vec2 mouse_position() const { return mouse_; }
    int mouse_button() const { return mouse_button_; }  // MouseDown / MouseUp
    Key key() const { return key_; }                    // KeyDown / KeyUp

    void label(const Rect& rect, std::string text);
    // True in the MouseUp event that ends a press which began inside rect, if it ends inside rect.
    bool button(const Rect& rect, std::string text);
    // Records the two pointers only; a null texture draws nothing (one warning).
    void draw_texture(const Rect& rect, const RenderTexture* texture, const Material* material,
                      GuiLayer layer = GuiLayer::AboveCanvases);

    GuiSkin& skin() { return skin_; }
    const std::vector<GuiDrawCommand>& draw_commands() const { return commands_; }

    // One frame of events; installed as the world's GUI driver.
    void run_frame();

private:
    struct Event {
        GuiEventType type;
        Vec2 position{0.0f};
        int button = 0;
        Key key = Key::None;
    };
    void run_event(const Event& e);

    World& world_;
    GuiEventType event_ = GuiEventType::Repaint;  // a Gui made during a plain GUI pass draws
    Vec2 mouse_{0.0f};
    int mouse_button_ = 0;
    Key key_ = Key::None;
    bool used_ = false;  // a control took this mouse event
    int next_id_ = 0;    // controls are told apart by their order within an event
    int active_id_ = 0;  // the button a press began on (0: none)
    GuiSkin skin_;
    std::vector<GuiDrawCommand> commands_;
    bool warned_null_texture_ = false;
};

}  // namespace si
