#pragma once
// The fonts the front end draws text with: the theme's two faces, each baked at a few pixel sizes
// into Dear ImGui's atlas, and the line breaking both the canvas UI and 3D text share.
//
// Body: Lato Regular (Debian's fonts-lato); title: Comfortaa Bold (fonts-comfortaa), both under
// the SIL Open Font License 1.1. The build copies them into its own fonts/ folder. Each is looked
// for in <assets>/fonts/, then the build's fonts/, then the system's font folders; a missing body
// face falls back to DejaVu Sans, a missing title face to the body face, and without any of them
// the built-in bitmap font draws.

#include <imgui.h>

#include <filesystem>
#include <string_view>
#include <vector>

namespace si::desktop {

enum class FontFace { Body, Title };

struct TextLine {
    const char* begin = nullptr;
    const char* end = nullptr;
    float width = 0;  // pixels at the size it was laid out for
};

class FontSet {
public:
    // Adds the fonts to the current ImGui context's atlas.
    explicit FontSet(const std::filesystem::path& assets_dir);

    // False when only the built-in bitmap font is there.
    bool has_real_font() const { return real_; }
    // The file each face was loaded from (empty for the built-in font).
    const std::filesystem::path& file_of(FontFace face) const {
        return face == FontFace::Title ? title_file_ : body_file_;
    }
    // The baked font of the face that draws `pixels` best: the smallest one at least that size,
    // else the largest.
    ImFont* font_for(float pixels, FontFace face = FontFace::Body) const;
    // The atlas as the OpenGL backend uploaded it (0 before the backend's first frame).
    static unsigned atlas_texture();

    // Breaks text into lines at newlines and, when wrap_width > 0, between words so that each line
    // fits; a word longer than a line is broken where it overflows.
    static std::vector<TextLine> layout(ImFont* font, float pixels, std::string_view text, float wrap_width);

private:
    std::vector<ImFont*> body_;   // ascending size
    std::vector<ImFont*> title_;  // ascending size; the body's when there is no title face
    std::filesystem::path body_file_, title_file_;
    bool real_ = false;
};

}  // namespace si::desktop
