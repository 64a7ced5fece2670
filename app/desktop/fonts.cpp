#include "app/desktop/fonts.h"

#include <imgui_internal.h>

#include <cstdint>
#include <vector>

#include "engine/core/log.h"

namespace si::desktop {

namespace {

// Baked sizes: the canvas scales fonts freely, and a glyph drawn down from the next size up stays
// sharp where one drawn up from a smaller size blurs.
constexpr float kSizes[] = {16, 24, 36, 54, 80};

// Latin with its accents, punctuation, the euro and a few arrows and shapes for menus.
const ImWchar kSmallRanges[] = {0x0020, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC,
                                0x2190, 0x21FF, 0x25A0, 0x25FF, 0};
// Big sizes take the most atlas space: Latin-1 and punctuation only.
const ImWchar kLargeRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};

// The first of these files that is there.
std::filesystem::path first_file(const std::vector<std::filesystem::path>& candidates) {
    for (const auto& f : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(f, ec)) return f;
    }
    return {};
}

std::vector<std::filesystem::path> places(const std::filesystem::path& assets_dir, const char* file,
                                          const char* system_folder) {
    std::vector<std::filesystem::path> out{assets_dir / "fonts" / file};
#ifdef SI_FONTS_DIR
    out.push_back(std::filesystem::path(SI_FONTS_DIR) / file);
#endif
    out.push_back(std::filesystem::path("/usr/share/fonts/truetype") / system_folder / file);
    return out;
}

// Every baked size of one file, or nothing when the atlas refuses it.
std::vector<ImFont*> bake(ImFontAtlas* atlas, const std::filesystem::path& file) {
    std::vector<ImFont*> fonts;
    for (float size : kSizes) {
        ImFontConfig config;
        config.OversampleH = size >= 36 ? 1 : 2;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        ImFont* f =
            atlas->AddFontFromFileTTF(file.c_str(), size, &config, size >= 54 ? kLargeRanges : kSmallRanges);
        if (!f) return {};
        fonts.push_back(f);
    }
    return fonts;
}

}  // namespace

FontSet::FontSet(const std::filesystem::path& assets_dir) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    body_file_ = first_file(places(assets_dir, "Lato-Regular.ttf", "lato"));
    if (body_file_.empty()) {
        body_file_ = first_file(places(assets_dir, "DejaVuSans.ttf", "dejavu"));
        log_warning("font Lato-Regular.ttf not found (fonts-lato); texts use {}",
                    body_file_.empty() ? "the built-in font" : body_file_.string());
    }
    if (!body_file_.empty()) body_ = bake(atlas, body_file_);
    if (body_.empty()) {
        if (!body_file_.empty())
            log_warning("font {} could not be read; texts use the built-in font", body_file_.string());
        atlas->Clear();
        body_file_.clear();
        body_.push_back(atlas->AddFontDefault());
    }
    real_ = !body_file_.empty();
    ImGui::GetIO().FontDefault = body_.front();

    title_file_ =
        real_ ? first_file(places(assets_dir, "Comfortaa-Bold.ttf", "comfortaa")) : std::filesystem::path();
    if (!title_file_.empty()) title_ = bake(atlas, title_file_);
    if (title_.empty()) {
        if (real_)
            log_warning("font Comfortaa-Bold.ttf not found (fonts-comfortaa); titles use the body font");
        title_ = body_;
        title_file_ = body_file_;
    }
}

ImFont* FontSet::font_for(float pixels, FontFace face) const {
    const std::vector<ImFont*>& fonts = face == FontFace::Title ? title_ : body_;
    for (ImFont* f : fonts)
        if (f->FontSize >= pixels - 0.5f) return f;
    return fonts.back();
}

unsigned FontSet::atlas_texture() {
    return unsigned(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID));
}

std::vector<TextLine> FontSet::layout(ImFont* font, float pixels, std::string_view text, float wrap_width) {
    std::vector<TextLine> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    const float scale = pixels / font->FontSize;
    auto width_of = [&](const char* b, const char* e) {
        return font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, b, e).x;
    };
    while (true) {
        const char* para_end = s;
        while (para_end < end && *para_end != '\n') ++para_end;
        const char* p = s;
        do {
            const char* brk = para_end;
            if (wrap_width > 0) {
                brk = font->CalcWordWrapPositionA(scale, p, para_end, wrap_width);
                if (brk <= p) {
                    // Not even one word fits: keep at least one character so the text moves on.
                    unsigned int c = 0;
                    brk = p + std::max(1, ImTextCharFromUtf8(&c, p, para_end));
                }
            }
            const char* line_end = brk;
            while (line_end > p && (line_end[-1] == ' ' || line_end[-1] == '\t' || line_end[-1] == '\r'))
                --line_end;
            lines.push_back({p, line_end, width_of(p, line_end)});
            p = brk;
            while (p < para_end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
        } while (p < para_end);
        if (para_end >= end) break;
        s = para_end + 1;
    }
    return lines;
}

}  // namespace si::desktop
