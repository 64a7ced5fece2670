/*
 * Seeded value noise: a hash gives each whole-number grid point a fixed value, value_noise blends
 * the four corners around a point, and fractal_noise sums ever finer, weaker layers of it.
 */
#include "engine/math/noise.h"

#include <cmath>

#include "engine/math/math.h"

namespace si {

namespace {

uint32_t hash(uint32_t seed, int32_t x, int32_t z) {
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(z) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// -1 .. 1 at a lattice point.
float lattice(uint32_t seed, int32_t x, int32_t z) {
    return float(hash(seed, x, z) & 0xFFFFFFu) / float(0xFFFFFF) * 2.0f - 1.0f;
}

// The slope is zero at t = 0 and 1, so neighbouring cells meet without a crease.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

float value_noise(uint32_t seed, float x, float z) {
    // Floor, not a cast, keeps negatives continuous: x = -0.25 lies in cell -1 at 0.75.
    float fx = std::floor(x), fz = std::floor(z);
    int32_t ix = int32_t(fx), iz = int32_t(fz);
    float tx = smooth(x - fx), tz = smooth(z - fz);
    float a = lattice(seed, ix, iz), b = lattice(seed, ix + 1, iz);
    float c = lattice(seed, ix, iz + 1), d = lattice(seed, ix + 1, iz + 1);
    return lerp_unclamped(lerp_unclamped(a, b, tx), lerp_unclamped(c, d, tx), tz);
}

}  // namespace

float fractal_noise(uint32_t seed, float x, float z, int octaves) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * value_noise(seed + uint32_t(o) * 1013u, x, z);
        total += amplitude;
        amplitude *= 0.5f;
        x = x * 2.03f + 17.1f;
        z = z * 2.03f - 9.7f;
    }
    // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; dividing by that keeps the range. No octaves
    // gives 0.
    return total > 0 ? sum / total : 0.0f;
}

}  // namespace si
