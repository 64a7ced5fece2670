/*
 * Turns a text item's string into lines of glyph boxes with atlas coordinates, each line starting
 * at x = 0.
 */
#include "app/desktop/gl_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/desktop/fonts.h"

namespace si::desktop {

bool lay_out_text(const FontSet& fonts, const DrawItem& item, LaidOutText& out) {
    out.lines.clear();
    if (item.text.empty() || FontSet::atlas_texture() == 0) return false;
    ImFont* font = fonts.font_for(item.font_size > 0 ? float(item.font_size) : 54.0f);
    // Boxes and line height are in the chosen font's own size, which can differ from the item's
    // font_size.
    const float px = font->FontSize;
    out.line_height = px;
    bool visible = false;
    for (const TextLine& line : FontSet::layout(font, px, item.text, 0)) {
        GlyphLine& glyphs = out.lines.emplace_back();
        glyphs.width = line.width;
        float x = 0;
        for (const char* c = line.begin; c < line.end;) {
            unsigned int code = 0;
            int n = ImTextCharFromUtf8(&code, c, line.end);
            // Moves on by at least one byte, so a decode that consumes nothing cannot loop for
            // ever.
            c += std::max(n, 1);
            const ImFontGlyph* g = font->FindGlyph(ImWchar(code));
            if (!g) continue;
            if (g->Visible) {
                // ImGui's atlas has v going down the glyph.
                glyphs.glyphs.push_back({x + g->X0, g->Y0, x + g->X1, g->Y1, {g->U0, g->V0}, {g->U1, g->V1}});
                visible = true;
            }
            // A space adds no box but still moves the pen; text of spaces alone fills out.lines
            // yet returns false.
            x += g->AdvanceX;
        }
    }
    return visible;
}

}  // namespace si::desktop
