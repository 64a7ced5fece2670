#pragma once
// The phone build's shaders: the desktop GLSL 3.30 sources, written in the subset OpenGL ES 3.0
// shares with it, turned into `#version 300 es` sources with default precisions.

#include <string>
#include <string_view>

namespace si::desktop {

// `source` with its "#version 330 core" line replaced; a source without that line comes back as
// it is, so the compiler names what is wrong.
std::string gles_variant(std::string_view source);

}  // namespace si::desktop
