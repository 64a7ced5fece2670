#pragma once
// Smooth noise for shaping ground and wavering lights.

#include <cstdint>

namespace si {

// Layered value noise in about [-1, 1], the same for the same seed on every machine (integer
// hashing, no library random numbers).
float fractal_noise(uint32_t seed, float x, float z, int octaves);

}  // namespace si
