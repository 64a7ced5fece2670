/*
 * Walks a heightmap's samples to make the coloured, indexed mesh that is drawn and the plain
 * triangle list used for collision. Both read the same samples and split each cell along the same
 * diagonal, so the two surfaces coincide. They wind their triangles in opposite orders, each to
 * suit its own convention for which side is up.
 */
#include "engine/landscape/terrain_mesh.h"

#include <algorithm>
#include <cmath>

namespace si {

namespace {

// A smooth step from 0 to 1 that levels off at both ends: a quarter of the way along gives about
// 0.16, halfway gives 0.5. The edges must differ, or the division has no meaning.
float ramp(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Color blend(Color a, Color b, float t) {
    return {lerp_unclamped(a.r, b.r, t), lerp_unclamped(a.g, b.g, t), lerp_unclamped(a.b, b.b, t),
            lerp_unclamped(a.a, b.a, t)};
}

// A steady small brightness change a vertex, so wide fields of one colour are not flat.
float variation(int i, int j) {
    // Hashes the grid position, so a vertex gets the same factor on every run, between 0.94 and
    // 1.02.
    uint32_t h = uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return 0.94f + 0.08f * float(h & 0xFFFFu) / 65535.0f;
}

}  // namespace

Color ground_colour(const TerrainColours& c, float height, Vec3 normal) {
    const float above = height - c.sea_level;
    // With the default sand height of 1.2, grass starts to show 0.8 metres above the sea and has
    // taken over at 1.6.
    Color ground = blend(c.sand, c.grass, ramp(c.sand_height - 0.4f, c.sand_height + 0.4f, above));
    ground = blend(c.seabed, ground, ramp(-1.5f, -0.2f, above));
    // Rounding can push a unit normal's y just past 1, where acos gives no number; the clamp
    // prevents that.
    const float slope = std::acos(std::clamp(normal.y, -1.0f, 1.0f)) * rad2deg;
    // Blended last, so steep ground turns to rock under water too. The default 35 degrees fades in
    // from 29 to 41.
    return blend(ground, c.rock, ramp(c.rock_slope - 6.0f, c.rock_slope + 6.0f, slope));
}

std::shared_ptr<const Mesh> terrain_mesh(const Heightmap& map, const TerrainColours& colours,
                                         std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    const int n = map.samples();
    mesh->vertices.reserve(size_t(n) * size_t(n));
    mesh->colors.reserve(size_t(n) * size_t(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            Vec2 p = map.sample_position(i, j);
            float h = map.at(i, j);
            Vec3 normal = map.normal(p.x, p.y);
            Vertex v;
            v.position = Vec3(p.x, h, p.y);
            v.normal = normal;
            v.uv = Vec2(float(i) / float(map.cells()), float(j) / float(map.cells()));
            mesh->vertices.push_back(v);
            Color c = ground_colour(colours, h, normal);
            float k = variation(i, j);
            mesh->colors.push_back({c.r * k, c.g * k, c.b * k, 1.0f});
        }
    mesh->indices.reserve(size_t(map.cells()) * size_t(map.cells()) * 6);
    for (int j = 0; j < map.cells(); ++j)
        for (int i = 0; i < map.cells(); ++i) {
            // With 128 cells a row has 129 vertices, so the first cell of the second row uses 129,
            // 130, 258 and 259.
            uint32_t v00 = uint32_t(j * n + i), v10 = v00 + 1, v01 = v00 + uint32_t(n), v11 = v01 + 1;
            // Counter-clockwise seen from above in the mesh convention (normal = cross(c - a, b - a)).
            mesh->indices.insert(mesh->indices.end(), {v00, v11, v01, v00, v10, v11});
        }
    mesh->recalculate_bounds();
    return mesh;
}

std::vector<Vec3> terrain_triangles(const Heightmap& map) {
    std::vector<Vec3> out;
    out.reserve(size_t(map.cells()) * size_t(map.cells()) * 6);
    auto at = [&](int i, int j) {
        Vec2 p = map.sample_position(i, j);
        return Vec3(p.x, map.at(i, j), p.y);
    };
    for (int j = 0; j < map.cells(); ++j)
        for (int i = 0; i < map.cells(); ++i) {
            Vec3 v00 = at(i, j), v10 = at(i + 1, j), v01 = at(i, j + 1), v11 = at(i + 1, j + 1);
            // The diagonal from v00 to v11 must stay the one terrain_mesh uses, or bodies would
            // rest above or below the drawn ground on uneven cells.
            out.insert(out.end(), {v00, v01, v11, v00, v11, v10});
        }
    return out;
}

}  // namespace si
