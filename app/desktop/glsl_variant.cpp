/*
 * Edits shader sources as plain text, swapping the version line or adding defines after it.
 */
#include "app/desktop/glsl_variant.h"

namespace si::desktop {

std::string gles_variant(std::string_view source) {
    constexpr std::string_view desktop = "#version 330 core";
    if (source.substr(0, desktop.size()) != desktop) return std::string(source);
    std::string out =
        "#version 300 es\n"
        "precision highp float;\n"
        "precision highp int;\n"
        "precision highp sampler2D;\n"
        "precision highp sampler2DShadow;";
    // The replacement header ends without a newline because the rest of the source starts with
    // whatever followed the version text.
    out += source.substr(desktop.size());
    return out;
}

std::string with_defines(std::string_view source, const std::vector<std::string_view>& names) {
    size_t at = 0;
    if (source.substr(0, 8) == "#version") {
        at = source.find('\n');
        at = at == std::string_view::npos ? source.size() : at + 1;
    }
    std::string out(source.substr(0, at));
    // A source that is a lone version line without a newline would otherwise run into the first
    // #define.
    if (!out.empty() && out.back() != '\n') out += '\n';
    for (std::string_view name : names) {
        out += "#define ";
        out += name;
        out += '\n';
    }
    out += source.substr(at);
    return out;
}

}  // namespace si::desktop
