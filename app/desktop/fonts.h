#pragma once
// The fonts the front end draws text with: DejaVu Sans baked at a few pixel sizes into Dear ImGui's
// atlas (the built-in font when DejaVu is missing), and the line breaking both the canvas UI and
// 3D text share.

#include <imgui.h>

#include <filesystem>
#include <string_view>
#include <vector>

namespace si::desktop {

struct TextLine {
    const char* begin = nullptr;
    const char* end = nullptr;
    float width = 0;  // pixels at the size it was laid out for
};

class FontSet {
public:
    // Adds the fonts to the current ImGui context's atlas. Looks for DejaVuSans.ttf in
    // <assets>/fonts/, then in the system's font folder.
    explicit FontSet(const std::filesystem::path& assets_dir);

    // False when only the built-in bitmap font is there.
    bool has_real_font() const { return real_; }
    // The baked font that draws `pixels` best: the smallest one at least that size, else the largest.
    ImFont* font_for(float pixels) const;
    // The atlas as the OpenGL backend uploaded it (0 before the backend's first frame).
    static unsigned atlas_texture();

    // Breaks text into lines at newlines and, when wrap_width > 0, between words so that each line
    // fits; a word longer than a line is broken where it overflows.
    static std::vector<TextLine> layout(ImFont* font, float pixels, std::string_view text, float wrap_width);

private:
    std::vector<ImFont*> fonts_;  // ascending size
    bool real_ = false;
};

}  // namespace si::desktop
