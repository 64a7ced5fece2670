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
    out += source.substr(desktop.size());
    return out;
}

}  // namespace si::desktop
