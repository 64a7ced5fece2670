#pragma once
// The ground's grid (or the sea's, laid out the same way) cut into square tiles of whole cells,
// so that each tile is culled and lit on its own, with a lighter copy of each tile for views that
// stand far from it.
//
// A far copy keeps every vertex along the tile's edge and uses only every `stride`-th sample
// inside, so its edge is the full tile's edge: a far tile meets a full or a far neighbour without
// a gap, and the ground's outline against the sky stays where it was.

#include <memory>
#include <vector>

#include "engine/render/mesh.h"

namespace si {

struct TerrainTiles {
    std::vector<std::shared_ptr<const Mesh>> full;
    std::vector<std::shared_ptr<const Mesh>> far;  // far[i] covers the same ground as full[i]
};

// `tiles` x `tiles` tiles over a grid mesh laid out as terrain_mesh lays it out (`cells` + 1
// vertices a row, rows along +z, two triangles a cell), tile by tile along x, then z. A tile
// holds whole cells (the tiles' sizes differ by one cell when `cells` does not divide evenly);
// tiles with no cell (more tiles than cells) are left out. Fewer than one tile a side counts as one.
TerrainTiles terrain_tiles(const Mesh& grid, int cells, int tiles, int stride);

}  // namespace si
