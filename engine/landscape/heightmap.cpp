/*
 * Fills a grid of heights, from noise or from a grey image, and answers height and slope queries
 * at points between its samples. island() and from_png() each build a fresh map through the sizing
 * constructor, then write every sample through at(). The queries only read: normal() gets its
 * slopes from height(), which blends the four samples around a point.
 */
#include "engine/landscape/heightmap.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/text_file.h"
#include "engine/math/noise.h"

namespace si {

namespace {

float smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// heights_ is sized from the clamped cells_, so cells_ has to stay declared before it. Asking for
// 0 cells gives 1 cell and 4 samples.
Heightmap::Heightmap(int cells, Vec2 size)
    : cells_(std::clamp(cells, 1, 1024)),
      size_(size),
      heights_(size_t(cells_ + 1) * size_t(cells_ + 1), 0.0f) {}

Vec2 Heightmap::sample_position(int i, int j) const {
    return {-size_.x * 0.5f + float(i) * size_.x / float(cells_),
            -size_.y * 0.5f + float(j) * size_.y / float(cells_)};
}

bool Heightmap::contains(float x, float z) const {
    return std::abs(x) <= size_.x * 0.5f && std::abs(z) <= size_.y * 0.5f;
}

float Heightmap::height(float x, float z) const {
    // A default-constructed map holds no samples, so at() must not be reached.
    if (cells_ == 0) return 0;
    // Position in cells from the low edge: with size 100 and 50 cells, x = 10 gives u = 30.
    float u = std::clamp((x / size_.x + 0.5f) * float(cells_), 0.0f, float(cells_));
    float v = std::clamp((z / size_.y + 0.5f) * float(cells_), 0.0f, float(cells_));
    // On the far edge u equals cells_; holding i one lower makes tu 1 and keeps i + 1 on the last
    // sample.
    int i = std::min(int(u), cells_ - 1), j = std::min(int(v), cells_ - 1);
    float tu = u - float(i), tv = v - float(j);
    return lerp_unclamped(lerp_unclamped(at(i, j), at(i + 1, j), tu),
                          lerp_unclamped(at(i, j + 1), at(i + 1, j + 1), tu), tv);
}

Vec3 Heightmap::normal(float x, float z) const {
    if (cells_ == 0) return {0, 1, 0};
    float dx = size_.x / float(cells_), dz = size_.y / float(cells_);
    float hx = height(x + dx, z) - height(x - dx, z);
    float hz = height(x, z + dz) - height(x, z - dz);
    // A surface rising by slope s along x has the normal (-s, 1, 0) before scaling, and likewise
    // for z.
    return glm::normalize(Vec3(-hx / (2 * dx), 1.0f, -hz / (2 * dz)));
}

Heightmap Heightmap::island(const IslandShape& s, int cells, Vec2 size) {
    Heightmap map(cells, size);
    for (int j = 0; j < map.samples(); ++j)
        for (int i = 0; i < map.samples(); ++i) {
            Vec2 p = map.sample_position(i, j);
            // The clamp below keeps the base of pow from going negative, which would give NaN.
            // With the default shape, n = 0 gives 0.5 + 14 * 0.33, about 5.1.
            float n = fractal_noise(s.seed, p.x * s.frequency, p.y * s.frequency, std::max(1, s.octaves));
            // Broad hills: the noise folded up from the shore, its peaks sharpened a little.
            float land =
                s.shore_height + s.hill_height * std::pow(std::clamp(0.5f + 0.8f * n, 0.0f, 1.0f), 1.6f);
            float h = land;
            if (s.island_radius > 0) {
                // The coast wanders with a second, broader noise so the island is not a disc.
                float wobble = 1.0f + 0.18f * fractal_noise(s.seed ^ 0xC0A57u, p.x * 0.012f, p.y * 0.012f, 3);
                // Distance as a share of the wobbling coast radius: 1 is the outer line, where the
                // height has reached sea_floor.
                float d = glm::length(p) / (s.island_radius * wobble);
                float inland = smoothstep(1.0f, 1.0f - std::max(s.coast_width, 0.01f), d);
                h = lerp_unclamped(s.sea_floor, land, inland);
            }
            // Applied last, so the plateau overrides the coast as well as the hills. With radius
            // 20 and blend 10, a sample 25 away is moved halfway to plateau_height.
            if (s.plateau_radius > 0) {
                float d = glm::length(p - s.plateau_center);
                float keep =
                    smoothstep(s.plateau_radius + std::max(s.plateau_blend, 0.01f), s.plateau_radius, d);
                h = lerp_unclamped(h, s.plateau_height, keep);
            }
            map.at(i, j) = h;
        }
    return map;
}

bool Heightmap::from_png(const std::filesystem::path& file, int cells, Vec2 size, float low, float high,
                         Heightmap* out, std::string* error) {
    auto bytes = read_text_file(file, error);
    if (!bytes) return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
    const int length = int(bytes->size());
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so an oversized image is refused before its pixels are decoded. If
    // the header can't be read, the load below fails and supplies the reason.
    if (stbi_info_from_memory(data, length, &w, &h, &channels) &&
        (w > kMaxHeightmapSide || h > kMaxHeightmapSide)) {
        *error = fmt::format("the heightmap image is {} x {} pixels; at most {} a side are read", w, h,
                             kMaxHeightmapSide);
        return false;
    }
    // The last argument asks for one channel, so px holds one byte per pixel whatever the file
    // stores.
    unsigned char* px = stbi_load_from_memory(data, length, &w, &h, &channels, 1);
    if (!px) {
        const char* why = stbi_failure_reason();
        *error = std::string("cannot read the heightmap image: ") + (why ? why : "unknown reason");
        return false;
    }
    Heightmap map(cells, size);
    // Rows of the image run from the far edge (+z) to the near one, as a map is drawn.
    for (int j = 0; j < map.samples(); ++j)
        for (int i = 0; i < map.samples(); ++i) {
            // The grid's end samples land on the image's end pixels: 512 cells over 2049 pixels
            // step 4 pixels a sample.
            float u = float(i) / float(map.cells()) * float(w - 1);
            float v = (1.0f - float(j) / float(map.cells())) * float(h - 1);
            int x0 = int(u), y0 = int(v);
            // On the last column or row there is no next pixel, so the last one is used twice.
            int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            float tu = u - float(x0), tv = v - float(y0);
            auto g = [&](int x, int y) { return float(px[size_t(y) * size_t(w) + size_t(x)]) / 255.0f; };
            float grey = lerp_unclamped(lerp_unclamped(g(x0, y0), g(x1, y0), tu),
                                        lerp_unclamped(g(x0, y1), g(x1, y1), tu), tv);
            map.at(i, j) = lerp_unclamped(low, high, grey);
        }
    stbi_image_free(px);
    *out = std::move(map);
    return true;
}

}  // namespace si
