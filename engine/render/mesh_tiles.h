#pragma once
// A large mesh (the ground, the sea) cut into square tiles across its x/z extent, so that each
// tile is culled and lit on its own: a camera looking at one beach, or a top-down map camera over
// a small patch, then draws only the tiles it sees, and a fire's light reaches only the tiles near it.

#include <memory>
#include <vector>

#include "engine/render/mesh.h"

namespace si {

// `tiles` x `tiles` meshes over the mesh's x/z bounds; each triangle goes to the tile its centre
// lies in, with its vertices (and their colours) copied. Tiles with no triangle are left out.
// Fewer than one tile a side counts as one.
std::vector<std::shared_ptr<const Mesh>> split_into_tiles(const Mesh& mesh, int tiles);

}  // namespace si
