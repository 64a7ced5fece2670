#pragma once
// Draws the screen-space UI with Dear ImGui draw lists in the look of ui_theme.h: first the
// immediate-mode GUI pass's commands meant for under the canvases (the HUD's mini-map), then the
// canvases (collect_ui: panels and buttons shaped by the theme, other images with colour, alpha,
// fill amount and sprites from assets/sprites/ or the theme's icons, texts in the theme's body or
// title face), then the GUI pass's other labels, buttons and textures on top.
//
// The UI model works in the window's drawable pixels; ImGui works in window points, which differ
// on high-DPI screens by the framebuffer scale.

#include <filesystem>
#include <set>
#include <string>

#include "app/desktop/fonts.h"
#include "engine/math/math.h"
#include "engine/ui/gui.h"

struct ImDrawList;
struct ImFont;

namespace si {
class World;
}

namespace si::desktop {

class FontSet;
class GlRenderer;

class UiRenderer {
public:
    UiRenderer(std::filesystem::path assets_dir, const FontSet& fonts, GlRenderer& renderer);

    // screen: drawable pixels; scale: drawable pixels per ImGui point.
    void draw(World& world, ImDrawList& list, Vec2 screen, Vec2 scale);

    int items_drawn() const { return items_; }
    int gui_commands_drawn() const { return gui_commands_; }

private:
    void draw_canvases(World& world, ImDrawList& list, Vec2 screen, Vec2 scale);
    void draw_gui(World& world, ImDrawList& list, Vec2 screen, Vec2 scale, GuiLayer layer);
    unsigned sprite_texture(const std::string& sprite, int* width, int* height);
    void draw_text(ImDrawList& list, const std::string& text, float pixels, Color color, int alignment,
                   Vec2 top_left, Vec2 size, Vec2 scale, bool wrap, FontFace face = FontFace::Body);

    std::filesystem::path assets_dir_;
    const FontSet& fonts_;
    GlRenderer& renderer_;
    std::set<std::string> missing_sprites_;
    int items_ = 0;
    int gui_commands_ = 0;
    int material_slot_ = 0;
};

}  // namespace si::desktop
