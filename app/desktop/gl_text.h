#pragma once
// 3D text's glyphs from the UI's font atlas: the lines of a text draw item laid out with the font
// that draws its size best, for build_text_quads (engine/render/draw_geometry.h) to place.

#include "engine/render/draw_geometry.h"

namespace si::desktop {

class FontSet;

// False when there is nothing to draw: no text, or no atlas uploaded yet.
bool lay_out_text(const FontSet& fonts, const DrawItem& item, LaidOutText& out);

}  // namespace si::desktop
