#include "app/desktop/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/desktop/fonts.h"
#include "app/desktop/gl_renderer.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_draw.h"

namespace si::desktop {

namespace {

ImU32 to_imgui(Color c) {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

ImTextureID texture_id(unsigned gl_texture) {
    return reinterpret_cast<ImTextureID>(intptr_t(gl_texture));
}

// How a button's image shows its state: lighter under the pointer, darker while held, faded when
// it cannot be pressed.
Color tinted(Color c, ButtonState state) {
    switch (state) {
        case ButtonState::Normal:
            return c;
        case ButtonState::Highlighted:
            return {c.r + (1 - c.r) * 0.25f, c.g + (1 - c.g) * 0.25f, c.b + (1 - c.b) * 0.25f, c.a};
        case ButtonState::Pressed:
            return {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a};
        case ButtonState::Disabled:
            return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a * 0.5f};
    }
    return c;
}

}  // namespace

UiRenderer::UiRenderer(std::filesystem::path assets_dir, const FontSet& fonts, GlRenderer& renderer)
    : assets_dir_(std::move(assets_dir)), fonts_(fonts), renderer_(renderer) {}

unsigned UiRenderer::sprite_texture(const std::string& sprite, int* width, int* height) {
    if (missing_sprites_.count(sprite)) return 0;
    for (const char* ext : {"", ".png", ".jpg", ".tga", ".bmp"}) {
        std::filesystem::path file = assets_dir_ / "sprites" / (sprite + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (unsigned t = renderer_.image_texture(file, width, height)) return t;
    }
    missing_sprites_.insert(sprite);
    log_warning("sprite \"{}\" not found in {}; it draws as a plain colour", sprite,
                (assets_dir_ / "sprites").string());
    return 0;
}

void UiRenderer::draw_text(ImDrawList& list, const std::string& text, float pixels, Color color,
                           int alignment, Vec2 top_left, Vec2 size, Vec2 scale, bool wrap) {
    if (text.empty() || pixels <= 0 || color.a <= 0) return;
    ImFont* font = fonts_.font_for(pixels);
    auto lines = FontSet::layout(font, pixels, text, wrap ? size.x : 0);
    const float line_height = pixels;
    const float block = line_height * float(lines.size());
    const int column = alignment % 3, row = alignment / 3;
    float y = top_left.y;
    if (row == 1) y += (size.y - block) * 0.5f;
    if (row == 2) y += size.y - block;
    const ImU32 col = to_imgui(color);
    for (const TextLine& line : lines) {
        float x = top_left.x;
        if (column == 1) x += (size.x - line.width) * 0.5f;
        if (column == 2) x += size.x - line.width;
        // Whole pixels keep glyphs sharp.
        ImVec2 at(std::round(x) / scale.x, std::round(y) / scale.y);
        list.AddText(font, pixels / scale.y, at, col, line.begin, line.end);
        y += line_height;
    }
}

void UiRenderer::draw(World& world, ImDrawList& list, Vec2 screen, Vec2 scale) {
    items_ = 0;
    gui_commands_ = 0;
    auto to_points = [&](float x, float y) { return ImVec2(x / scale.x, y / scale.y); };

    for (const UiDrawItem& item : collect_ui(world)) {
        ++items_;
        // UI rectangles have their origin at the bottom left; ImGui's is the top left.
        const float left = item.rect.x, top = screen.y - (item.rect.y + item.rect.height);
        const float width = item.rect.width, height = item.rect.height;
        if (item.kind == UiDrawKind::Image) {
            Color c = item.is_button ? tinted(item.color, item.button_state) : item.color;
            if (c.a <= 0 || width <= 0 || height <= 0 || item.fill_amount <= 0) continue;
            // A partly filled image shows its left part (a bar that empties towards the left).
            const float fill = std::clamp(item.fill_amount, 0.0f, 1.0f);
            ImVec2 a = to_points(left, top), b = to_points(left + width * fill, top + height);
            unsigned tex = item.sprite.empty() ? 0 : sprite_texture(item.sprite, nullptr, nullptr);
            if (tex)
                list.AddImage(texture_id(tex), a, b, ImVec2(0, 1), ImVec2(fill, 0), to_imgui(c));
            else
                list.AddRectFilled(a, b, to_imgui(c));
        } else {
            draw_text(list, item.text, item.font_size, item.color, int(item.alignment), {left, top},
                      {width, height}, scale, true);
        }
    }

    Gui* gui = world.system_if_present<Gui>();
    if (!gui) return;
    int material_slot = 0;
    for (const GuiDrawCommand& cmd : gui->draw_commands()) {
        ++gui_commands_;
        const Rect& r = cmd.rect;  // already top-left pixels
        ImVec2 a = to_points(r.x, r.y), b = to_points(r.x + r.width, r.y + r.height);
        const float font_px = float(cmd.font_size > 0 ? cmd.font_size : 14);
        switch (cmd.kind) {
            case GuiDrawKind::Label:
                draw_text(list, cmd.text, font_px, cmd.text_color, int(UiTextAlignment::UpperLeft),
                          {r.x, r.y}, {r.width, r.height}, scale, true);
                break;
            case GuiDrawKind::Button: {
                Color bg = cmd.background;
                if (cmd.pressed)
                    bg = tinted(bg, ButtonState::Pressed);
                else if (cmd.hovered)
                    bg = tinted(bg, ButtonState::Highlighted);
                list.AddRectFilled(a, b, to_imgui(bg), 3.0f / scale.y);
                list.AddRect(a, b, to_imgui({bg.r * 0.6f, bg.g * 0.6f, bg.b * 0.6f, bg.a}), 3.0f / scale.y);
                draw_text(list, cmd.text, font_px, cmd.text_color, int(UiTextAlignment::MiddleCenter),
                          {r.x, r.y}, {r.width, r.height}, scale, true);
                break;
            }
            case GuiDrawKind::Texture: {
                if (!cmd.texture || r.width <= 0 || r.height <= 0) break;
                unsigned tex = 0;
                if (cmd.material)
                    tex = renderer_.material_image(cmd.texture, *cmd.material, int(std::lround(r.width)),
                                                   int(std::lround(r.height)), material_slot++);
                else
                    tex = renderer_.render_texture(*cmd.texture);
                // GL textures keep their first row at the bottom.
                if (tex) list.AddImage(texture_id(tex), a, b, ImVec2(0, 1), ImVec2(1, 0));
                break;
            }
        }
    }
}

}  // namespace si::desktop
