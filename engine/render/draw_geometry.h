#pragma once
// The geometry of the draw items that have no mesh of their own, built fresh for each camera:
// line strips and particles turned to face it, and 3D text as one quad a glyph. No graphics API
// here: a backend streams the vertices as they come (position, normal, uv, colour).

#include <vector>

#include "engine/math/math.h"
#include "engine/render/render_frame.h"

namespace si {

struct StreamVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f};
    Vec2 uv{0.0f};
    Color color;
};

// The camera the geometry is turned to: where it stands and its unit axes in the world.
struct Facing {
    Vec3 position{0.0f};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
};

// A strip `width` wide through world points, each segment two triangles turned to the camera;
// u runs 0 to 1 along the whole strip, v across it. Fewer than two points give nothing.
void build_line_strip(const std::vector<Vec3>& points, float width, Color color, const Facing& eye,
                      std::vector<StreamVertex>& out);

// One camera-facing square a particle, `size` across, farthest first so that blended ones cover
// each other the right way.
void build_particle_quads(const std::vector<ParticleDraw>& particles, const Facing& eye,
                          std::vector<StreamVertex>& out);

// A glyph as the font lays it out: its box in font pixels (x right from the line's start, y down
// from the line's top) and the atlas coordinates of its top left and bottom right corners.
struct PlacedGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Vec2 uv_top_left{0.0f}, uv_bottom_right{0.0f};
};
struct GlyphLine {
    float width = 0;  // font pixels
    std::vector<PlacedGlyph> glyphs;
};
struct LaidOutText {
    float line_height = 0;  // font pixels; each line is this far below the one before
    std::vector<GlyphLine> lines;
};

// The text's quads in its object's own plane (x right, y up, facing -z, white: the material's
// colour tints them), one line `character_size` units high. The anchor puts that corner, edge
// middle or centre of the whole block on the origin; the alignment lines up shorter lines to the
// block's left, centre or right.
void build_text_quads(const LaidOutText& text, float character_size, TextMeshAnchor anchor,
                      TextMeshAlignment alignment, std::vector<StreamVertex>& out);

}  // namespace si
