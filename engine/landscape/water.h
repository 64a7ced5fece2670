#pragma once
// The sea: a flat grid at its object's height that the "Water" shader moves into waves, see-
// through, deep blue far out and pale over the sand. Given the island's Terrain it also makes a
// map of how deep the water is over each point (`_ShoreTex`, with `_ShoreRect` saying where the
// map lies), from which the shader draws the foam of the shore line.

#include <memory>
#include <vector>

#include "engine/render/pixel_texture.h"
#include "engine/render/renderer.h"

namespace si {

class Terrain;

class Water : public Renderer {
public:
    static constexpr const char* kTypeName = "Water";
    static void describe(TypeBuilder<Water>& t);

    Vec2 size{600, 600};
    int cells = 96;
    Ref<Terrain> terrain;   // optional: no shore line without it
    float shore_depth = 4;  // the depth the map's brightest value stands for
    int shore_resolution = 256;

    std::shared_ptr<const Mesh> mesh() const;
    // The depth map, or nullptr without a terrain. Red: depth below the surface as a fraction of
    // shore_depth (0 where the ground stands above the water).
    std::shared_ptr<const PixelTexture> shore_map() const { return shore_; }

    void on_created() override;

    Bounds world_bounds() const override;
    bool build_draw(DrawItem& item) const override;
    // Drawn in square tiles of the grid (terrain_tiles.h), so that the open sea out of view costs nothing.
    int piece_count() const override;
    Bounds piece_bounds(int piece) const override;
    bool build_piece(int piece, DrawItem& item) const override;
    // Tiles farther than kFarSeaDistance from a perspective view are drawn from a far copy with
    // every third grid line inside (terrain_tiles.h): out there its cells are a few pixels across,
    // and the fog already thins them.
    static constexpr float kFarSeaDistance = 150;
    bool build_piece_seen_from(int piece, float distance, DrawItem& item) const override;

private:
    const std::vector<std::shared_ptr<const Mesh>>& tiles() const;
    mutable std::vector<std::shared_ptr<const Mesh>> tiles_;
    mutable std::vector<std::shared_ptr<const Mesh>> far_tiles_;
    void build_shore_map();
    mutable std::shared_ptr<const Mesh> mesh_;
    std::shared_ptr<const PixelTexture> shore_;
};

// A flat grid of cells x cells quads, `size` across, facing up, centred on the origin.
std::shared_ptr<const Mesh> water_grid(Vec2 size, int cells);

}  // namespace si
