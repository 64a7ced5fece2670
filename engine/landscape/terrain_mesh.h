#pragma once
// The drawn and the solid surface of a heightmap.

#include <memory>
#include <vector>

#include "engine/landscape/heightmap.h"
#include "engine/render/mesh.h"

namespace si {

// Vertex colours by height and slope: sand near the sea, grass above, rock on steep ground,
// darker sand under water.
struct TerrainColours {
    float sea_level = 0;
    float sand_height = 1.2f;  // above the sea, where grass begins
    float rock_slope = 35;     // degrees from level, where rock begins
    Color sand{0.86f, 0.78f, 0.55f, 1};
    Color grass{0.36f, 0.58f, 0.25f, 1};
    Color rock{0.50f, 0.47f, 0.43f, 1};
    Color seabed{0.62f, 0.58f, 0.42f, 1};
};

// One vertex a sample with smooth normals and colours, two triangles a cell, in the heightmap's
// own space.
std::shared_ptr<const Mesh> terrain_mesh(const Heightmap& map, const TerrainColours& colours,
                                         std::string name);
// The colour of ground at that height with that normal (what terrain_mesh gives a vertex, before
// the small per-vertex shading variation).
Color ground_colour(const TerrainColours& colours, float height, Vec3 normal);
// Three points a triangle, facing up by the collider convention (normal = cross(b - a, c - a)).
std::vector<Vec3> terrain_triangles(const Heightmap& map);

}  // namespace si
