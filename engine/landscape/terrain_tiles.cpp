#include "engine/landscape/terrain_tiles.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "fmt/format.h"

namespace si {

namespace {

// One tile's mesh, its vertices copied from the grid on first use.
class TileBuilder {
public:
    TileBuilder(const Mesh& grid, int cells) : grid_(grid), row_(cells + 1) {
        coloured_ = grid.colors.size() == grid.vertices.size() && !grid.colors.empty();
    }

    uint32_t vertex(int i, int j) {
        const uint32_t source = uint32_t(j * row_ + i);
        auto [it, fresh] = index_.emplace(source, uint32_t(mesh_.vertices.size()));
        if (fresh) {
            mesh_.vertices.push_back(grid_.vertices[source]);
            if (coloured_) mesh_.colors.push_back(grid_.colors[source]);
        }
        return it->second;
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    // Cells [i0, i1) x [j0, j1) at full detail, as terrain_mesh makes them.
    void full_cells(int i0, int i1, int j0, int j1) {
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                triangle(vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1));
                triangle(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1));
            }
    }
    std::shared_ptr<const Mesh> finish(std::string name) {
        mesh_.name = std::move(name);
        mesh_.recalculate_bounds();
        return std::make_shared<const Mesh>(std::move(mesh_));
    }

private:
    const Mesh& grid_;
    int row_;
    bool coloured_ = false;
    Mesh mesh_;
    std::unordered_map<uint32_t, uint32_t> index_;
};

// The lines of a far tile's coarse grid across [from, to]: every `stride`-th, and the end.
std::vector<int> coarse_lines(int from, int to, int stride) {
    std::vector<int> lines;
    for (int v = from; v < to; v += stride) lines.push_back(v);
    lines.push_back(to);
    return lines;
}

// One coarse cell [ia, ib] x [ja, jb] of a far tile. A side on the tile's edge runs through every
// grid vertex on it (so it meets the neighbour tile's edge exactly); the cell is a fan from a
// corner whose two sides do not, which no point of the outline lies in line with. A cell with no
// such corner (a tile one coarse cell across) is drawn at full detail.
void coarse_cell(TileBuilder& b, int ia, int ib, int ja, int jb, std::array<bool, 4> on_edge) {
    // Sides in counter-clockwise order seen from above: south (z = ja), east, north, west.
    std::array<bool, 4> detailed{on_edge[0] && ib - ia > 1, on_edge[1] && jb - ja > 1,
                                 on_edge[2] && ib - ia > 1, on_edge[3] && jb - ja > 1};
    // Corner k starts side k: south-west, south-east, north-east, north-west. It touches sides
    // k - 1 and k.
    int apex = -1;
    for (int k = 0; k < 4 && apex < 0; ++k)
        if (!detailed[size_t(k)] && !detailed[size_t((k + 3) % 4)]) apex = k;
    if (apex < 0) {
        b.full_cells(ia, ib, ja, jb);
        return;
    }
    // Side k runs from corner k along `step[k]`.
    const std::array<std::array<int, 2>, 4> corner{{{ia, ja}, {ib, ja}, {ib, jb}, {ia, jb}}};
    const std::array<std::array<int, 2>, 4> step{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    std::vector<uint32_t> outline;  // from corner `apex`, counter-clockwise
    for (int s = 0; s < 4; ++s) {
        const size_t side = size_t((apex + s) % 4);
        // Each grid vertex along a side on the edge; only the side's first corner otherwise.
        const int steps = detailed[side] ? (side % 2 == 0 ? ib - ia : jb - ja) : 1;
        for (int t = 0; t < steps; ++t)
            outline.push_back(
                b.vertex(corner[side][0] + t * step[side][0], corner[side][1] + t * step[side][1]));
    }
    for (size_t k = 1; k + 1 < outline.size(); ++k) b.triangle(outline[0], outline[k], outline[k + 1]);
}

}  // namespace

TerrainTiles terrain_tiles(const Mesh& grid, int cells, int tiles, int stride) {
    TerrainTiles out;
    tiles = std::max(tiles, 1);
    stride = std::max(stride, 1);
    if (cells < 1 || grid.vertices.size() < size_t(cells + 1) * size_t(cells + 1)) return out;
    auto start = [&](int t) { return t * cells / tiles; };
    for (int tz = 0; tz < tiles; ++tz)
        for (int tx = 0; tx < tiles; ++tx) {
            const int i0 = start(tx), i1 = start(tx + 1), j0 = start(tz), j1 = start(tz + 1);
            if (i1 <= i0 || j1 <= j0) continue;
            const std::string name = fmt::format("{} tile {}", grid.name, tz * tiles + tx);
            TileBuilder full(grid, cells);
            full.full_cells(i0, i1, j0, j1);
            out.full.push_back(full.finish(name));

            TileBuilder far(grid, cells);
            const std::vector<int> xs = coarse_lines(i0, i1, stride), zs = coarse_lines(j0, j1, stride);
            for (size_t b = 0; b + 1 < zs.size(); ++b)
                for (size_t a = 0; a + 1 < xs.size(); ++a)
                    coarse_cell(far, xs[a], xs[a + 1], zs[b], zs[b + 1],
                                {b == 0, a + 2 == xs.size(), b + 2 == zs.size(), a == 0});
            out.far.push_back(far.finish(name + " far"));
        }
    return out;
}

}  // namespace si
