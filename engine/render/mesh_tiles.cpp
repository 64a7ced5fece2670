/*
 * Sorts a mesh's triangles into grid cells by their centres and builds one mesh per occupied cell.
 * Each cell maps source vertices to its own copies, so triangles within a cell go on sharing
 * vertices, while a vertex used by two cells is copied into both. The grid is laid over
 * mesh.bounds(), so recalculate_bounds() must have run since the source's last vertex change.
 */
#include "engine/render/mesh_tiles.h"

#include <algorithm>
#include <unordered_map>

#include "fmt/format.h"

namespace si {

std::vector<std::shared_ptr<const Mesh>> split_into_tiles(const Mesh& mesh, int tiles) {
    tiles = std::max(tiles, 1);
    const Bounds& b = mesh.bounds();
    // A mesh flat along x or z would otherwise make cell() divide by zero.
    const float width = std::max(b.max.x - b.min.x, 1e-6f), depth = std::max(b.max.z - b.min.z, 1e-6f);
    const bool coloured = mesh.colors.size() == mesh.vertices.size() && !mesh.colors.empty();
    struct Tile {
        Mesh mesh;
        std::unordered_map<uint32_t, uint32_t> index;  // source vertex to tile vertex
    };
    std::vector<Tile> grid(size_t(tiles * tiles));
    auto cell = [&](float v, float from, float span) {
        // A centre on the far edge gives index tiles, one too many: with 4 tiles, 4 is pulled back
        // to 3.
        return std::clamp(int((v - from) / span * float(tiles)), 0, tiles - 1);
    };
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t corners[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (std::any_of(std::begin(corners), std::end(corners),
                        [&](uint32_t i) { return i >= mesh.vertices.size(); }))
            continue;  // a broken index draws nothing in the whole mesh either
        Vec3 centre(0.0f);
        for (uint32_t i : corners) centre += mesh.vertices[i].position / 3.0f;
        Tile& tile = grid[size_t(cell(centre.z, b.min.z, depth) * tiles + cell(centre.x, b.min.x, width))];
        for (uint32_t i : corners) {
            auto [it, fresh] = tile.index.emplace(i, uint32_t(tile.mesh.vertices.size()));
            if (fresh) {
                tile.mesh.vertices.push_back(mesh.vertices[i]);
                if (coloured) tile.mesh.colors.push_back(mesh.colors[i]);
            }
            tile.mesh.indices.push_back(it->second);
        }
    }
    std::vector<std::shared_ptr<const Mesh>> out;
    for (size_t i = 0; i < grid.size(); ++i) {
        Mesh& m = grid[i].mesh;
        if (m.indices.empty()) continue;
        // i is z row * tiles + x column, so the numbers skip empty tiles.
        m.name = fmt::format("{} tile {}", mesh.name, i);
        m.recalculate_bounds();
        out.push_back(std::make_shared<const Mesh>(std::move(m)));
    }
    return out;
}

}  // namespace si
