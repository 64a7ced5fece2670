/*
 * Turns the canvases' draw items and the immediate-mode GUI's commands into ImGui draw-list calls.
 * A frame enters through draw, which resets the counters and then runs three passes in a fixed
 * order, because what is added to the list later covers what came before. Layout stays in drawable
 * pixels, and division by scale into ImGui points comes last. Both kinds of pass share draw_text
 * and the theme's button. The set of missing sprites outlives the frame, unlike the counters and
 * the material slot.
 */
#include "app/desktop/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/desktop/fonts.h"
#include "app/desktop/gl_renderer.h"
#include "app/desktop/ui_theme.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_draw.h"

namespace si::desktop {

namespace {

using theme::to_imgui;

// ImGui hands texture ids through without looking inside them, so the GL name itself serves as the
// id. Going through intptr_t first gives the integer a pointer's width before the cast.
ImTextureID texture_id(unsigned gl_texture) {
    return reinterpret_cast<ImTextureID>(intptr_t(gl_texture));
}

}  // namespace

// fonts and renderer are kept as references, so both must outlive this object.
UiRenderer::UiRenderer(std::filesystem::path assets_dir, const FontSet& fonts, GlRenderer& renderer)
    : assets_dir_(std::move(assets_dir)), fonts_(fonts), renderer_(renderer) {}

// Tries the bare name first, so a sprite that already carries its extension is found, then each
// known extension in turn. A name that fails everywhere is remembered: later frames return 0 at
// once, without touching the disk or warning again, and a file added afterwards is not noticed by
// this renderer.
unsigned UiRenderer::sprite_texture(const std::string& sprite, int* width, int* height) {
    if (missing_sprites_.count(sprite)) return 0;
    for (const char* ext : {"", ".png", ".jpg", ".tga", ".bmp"}) {
        std::filesystem::path file = assets_dir_ / "sprites" / (sprite + ext);
        std::error_code ec;
        // The error_code overload makes an unreadable path count as no file instead of throwing in
        // the middle of a frame.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // A file that exists but gives no texture does not end the search; the next extension
        // still gets its turn.
        if (unsigned t = renderer_.image_texture(file, width, height)) return t;
    }
    missing_sprites_.insert(sprite);
    log_warning("sprite \"{}\" not found in {}; it draws as a plain colour", sprite,
                (assets_dir_ / "sprites").string());
    return 0;
}

// Lays text out in pixels inside the box at top_left and converts each line to points only when
// adding it. Nothing is clipped here, so text larger than its box runs over the edges.
void UiRenderer::draw_text(ImDrawList& list, const std::string& text, float pixels, Color color,
                           int alignment, Vec2 top_left, Vec2 size, Vec2 scale, bool wrap, FontFace face) {
    if (text.empty() || pixels <= 0 || color.a <= 0) return;
    ImFont* font = fonts_.font_for(pixels, face);
    auto lines = FontSet::layout(font, pixels, text, wrap ? size.x : 0);
    const float line_height = pixels;
    const float block = line_height * float(lines.size());
    // alignment counts row by row from the upper left: 0 is upper left, 4 the middle, 8 lower
    // right. For 5, column is 2 and row is 1, so the text sits at the right edge, centred
    // vertically.
    const int column = alignment % 3, row = alignment / 3;
    float y = top_left.y;
    // A block taller than the box gives a negative offset and spills evenly: three 20-pixel lines
    // in a box 40 high start 10 pixels above it.
    if (row == 1) y += (size.y - block) * 0.5f;
    if (row == 2) y += size.y - block;
    const ImU32 col = to_imgui(color);
    for (const TextLine& line : lines) {
        float x = top_left.x;
        if (column == 1) x += (size.x - line.width) * 0.5f;
        if (column == 2) x += size.x - line.width;
        // Whole pixels keep glyphs sharp.
        ImVec2 at(std::round(x) / scale.x, std::round(y) / scale.y);
        // The font size is converted like the position: at scale 2, 28-pixel text is asked for as
        // 14 points, and a line at pixel 101 goes to point 50.5, which is still a whole pixel on
        // screen.
        list.AddText(font, pixels / scale.y, at, col, line.begin, line.end);
        y += line_height;
    }
}

void UiRenderer::draw(World& world, ImDrawList& list, Vec2 screen, Vec2 scale) {
    items_ = 0;
    gui_commands_ = 0;
    material_slot_ = 0;  // one scratch target per material picture of the frame, across both layers
    // GUI commands meant to lie under the canvases (the HUD's mini-map) go first, so that the
    // canvases' panels cover them; the rest (puzzle labels and buttons) go on top.
    draw_gui(world, list, screen, scale, GuiLayer::BelowCanvases);
    draw_canvases(world, list, screen, scale);
    draw_gui(world, list, screen, scale, GuiLayer::AboveCanvases);
}

void UiRenderer::draw_canvases(World& world, ImDrawList& list, Vec2 screen, Vec2 scale) {
    auto to_points = [&](float x, float y) { return ImVec2(x / scale.x, y / scale.y); };
    // Points per pixel of a 1080-line screen, for the theme's sizes. A drawable 2160 high at scale
    // 2 gives 2160 / 1080 / 2 = 1.
    const float unit = screen.y / 1080.0f / scale.y;
    for (const UiDrawItem& item : collect_ui(world)) {
        // Counted before the visibility tests, so images skipped as transparent or empty are
        // included.
        ++items_;
        // UI rectangles have their origin at the bottom left; ImGui's is the top left.
        const float left = item.rect.x, top = screen.y - (item.rect.y + item.rect.height);
        const float width = item.rect.width, height = item.rect.height;
        if (item.kind == UiDrawKind::Image) {
            const Color c = item.color;
            if (c.a <= 0 || width <= 0 || height <= 0 || item.fill_amount <= 0) continue;
            // A partly filled image shows its left part (a bar that empties towards the left).
            const float fill = std::clamp(item.fill_amount, 0.0f, 1.0f);
            ImVec2 a = to_points(left, top), b = to_points(left + width * fill, top + height);
            // The continue statements go on to the next item; only Plain leaves the switch and
            // reaches the icon and sprite code below. A button with a sprite or a partial fill is
            // Plain too, which is why button_fill is applied again there.
            switch (theme::role_of(item, screen)) {
                case theme::Role::Button:
                    theme::draw_button(list, a, b, c, item.button_state, unit);
                    continue;
                case theme::Role::Panel:
                    theme::draw_panel(list, a, b, c, unit);
                    continue;
                case theme::Role::Plain:
                    break;
            }
            const Color shown = item.is_button ? theme::button_fill(c, item.button_state) : c;
            if (theme::is_icon(item.sprite)) {
                if (theme::draw_icon(list, item.sprite, a, b, shown)) continue;
                // insert reports whether the name was new, so an unknown icon warns once and not
                // every frame.
                if (missing_sprites_.insert(item.sprite).second)
                    log_warning(
                        "sprite \"{}\": no such icon (icon:pause, icon:sound, icon:sound_off, icon:back); "
                        "it draws as a plain colour",
                        item.sprite);
                list.AddRectFilled(a, b, to_imgui(shown));
                continue;
            }
            unsigned tex = item.sprite.empty() ? 0 : sprite_texture(item.sprite, nullptr, nullptr);
            // u stops at fill, so a picture is cut and not squeezed: at fill 0.25, an image 200
            // wide shows its left 50 pixels. v runs from 1 down to 0 because the texture's first
            // row is its bottom one.
            if (tex)
                list.AddImage(texture_id(tex), a, b, ImVec2(0, 1), ImVec2(fill, 0), to_imgui(shown));
            else
                list.AddRectFilled(a, b, to_imgui(shown));
        } else {
            draw_text(list, item.text, item.font_size, item.color, int(item.alignment), {left, top},
                      {width, height}, scale, true,
                      item.font == TextFont::Title ? FontFace::Title : FontFace::Body);
        }
    }
}

// Runs twice a frame over the same command list, each time taking only the commands of the given
// layer. A world without a Gui system draws nothing here.
void UiRenderer::draw_gui(World& world, ImDrawList& list, Vec2 screen, Vec2 scale, GuiLayer layer) {
    auto to_points = [&](float x, float y) { return ImVec2(x / scale.x, y / scale.y); };
    const float unit = screen.y / 1080.0f / scale.y;
    Gui* gui = world.system_if_present<Gui>();
    if (!gui) return;
    for (const GuiDrawCommand& cmd : gui->draw_commands()) {
        if (cmd.layer != layer) continue;
        ++gui_commands_;
        const Rect& r = cmd.rect;  // already top-left pixels
        ImVec2 a = to_points(r.x, r.y), b = to_points(r.x + r.width, r.y + r.height);
        // A size of zero or less means none was set, and 14 pixels is used.
        const float font_px = float(cmd.font_size > 0 ? cmd.font_size : 14);
        switch (cmd.kind) {
            case GuiDrawKind::Label:
                draw_text(list, cmd.text, font_px, cmd.text_color, int(UiTextAlignment::UpperLeft),
                          {r.x, r.y}, {r.width, r.height}, scale, true);
                break;
            case GuiDrawKind::Button: {
                // Pressed is tested first because a button being held can be hovered as well.
                const ButtonState state = cmd.pressed   ? ButtonState::Pressed
                                          : cmd.hovered ? ButtonState::Highlighted
                                                        : ButtonState::Normal;
                theme::draw_button(list, a, b, cmd.background, state, unit);
                draw_text(list, cmd.text, font_px, cmd.text_color, int(UiTextAlignment::MiddleCenter),
                          {r.x, r.y}, {r.width, r.height}, scale, true);
                break;
            }
            case GuiDrawKind::Texture: {
                if (!cmd.texture || r.width <= 0 || r.height <= 0) break;
                unsigned tex = 0;
                // Each picture with a material takes the next slot. ImGui only records the texture
                // now and samples it when the list is rendered, so two pictures sharing a target
                // would both show the later one.
                if (cmd.material)
                    tex = renderer_.material_image(cmd.texture, *cmd.material, int(std::lround(r.width)),
                                                   int(std::lround(r.height)), material_slot_++);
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
