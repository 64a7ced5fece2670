#pragma once
// Heights over a rectangle of ground, on a regular grid of samples: made from layered value noise
// shaped into an island (same seed, same heights, bit for bit), or read from a grey PNG.
//
// The grid spans `size` (x by z) centred on the origin of its object: sample (i, j) sits at
// x = -size.x / 2 + i * size.x / cells, z = -size.y / 2 + j * size.y / cells.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/math/noise.h"

namespace si {

// How a generated island is shaped. Lengths in world units.
struct IslandShape {
    uint32_t seed = 1;
    int octaves = 5;
    float frequency = 0.02f;  // of the broadest noise layer, per unit
    float hill_height = 14;   // the noise's reach above the shore
    float shore_height = 0.5f;
    float sea_floor = -6;       // where the island's edge falls to
    float island_radius = 90;   // 0: no coast, noise all over
    float coast_width = 0.35f;  // of the radius, over which the land falls to the sea floor
    // A level area held at one height (the clearing a level is played in); radius 0: none.
    Vec2 plateau_center{0.0f};
    float plateau_radius = 0;
    float plateau_height = 0;
    float plateau_blend = 10;
};

class Heightmap {
public:
    static constexpr int kMaxHeightmapSide = 4096;

    Heightmap() = default;
    // A flat grid of cells x cells cells at height 0.
    Heightmap(int cells, Vec2 size);

    int cells() const { return cells_; }
    int samples() const { return cells_ + 1; }
    Vec2 size() const { return size_; }
    float at(int i, int j) const { return heights_[size_t(j) * size_t(samples()) + size_t(i)]; }
    float& at(int i, int j) { return heights_[size_t(j) * size_t(samples()) + size_t(i)]; }
    const std::vector<float>& heights() const { return heights_; }
    Vec2 sample_position(int i, int j) const;

    // Height between samples (bilinear), at a point of the grid's own x and z; points outside
    // take the nearest edge.
    float height(float x, float z) const;
    // The surface normal there (from the neighbouring samples).
    Vec3 normal(float x, float z) const;
    bool contains(float x, float z) const;

    // Generated from noise; cells are clamped to 1..1024.
    static Heightmap island(const IslandShape& shape, int cells, Vec2 size);
    // A grey PNG (its red channel) resampled to the grid: black is `low`, white `high`. False and
    // the reason in error when the file cannot be read or is larger than kMaxHeightmapSide a side.
    static bool from_png(const std::filesystem::path& file, int cells, Vec2 size, float low, float high,
                         Heightmap* out, std::string* error);

private:
    int cells_ = 0;
    Vec2 size_{0.0f};
    std::vector<float> heights_;
};

}  // namespace si
