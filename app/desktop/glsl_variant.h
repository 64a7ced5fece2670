#pragma once
// The phone build's shaders: the desktop GLSL 3.30 sources, written in the subset OpenGL ES 3.0
// shares with it, turned into `#version 300 es` sources with default precisions.

#include <string>
#include <string_view>
#include <vector>

namespace si::desktop {

// `source` with its "#version 330 core" line replaced; a source without that line comes back as
// it is, so the compiler names what is wrong.
std::string gles_variant(std::string_view source);

// `source` with a `#define NAME` line for each name right after its `#version` line (or at the top
// when it has none), for a shader's leaner copies.
std::string with_defines(std::string_view source, const std::vector<std::string_view>& names);

}  // namespace si::desktop
