/*
 * Works out a distance gain and a left-right share, then mixes both with the unplaced sound by the
 * blend.
 */
#include "engine/audio/audio_distance.h"

#include <algorithm>
#include <cmath>

namespace si {

SpatialGain spatial_gain(const SpatialSettings& s, Vec3 source, Vec3 listener, Vec3 right) {
    const float blend = std::isfinite(s.spatial_blend) ? std::clamp(s.spatial_blend, 0.0f, 1.0f) : 0.0f;
    if (blend == 0) return {};
    const float near = std::isfinite(s.min_distance) ? std::max(s.min_distance, 0.01f) : 1.0f;
    const float far = std::isfinite(s.max_distance) ? std::max(s.max_distance, near) : near;
    const Vec3 to_source = source - listener;
    const float distance = glm::length(to_source);
    // An infinite or NaN distance silences the placed share and leaves 1 - blend sounding in the
    // middle.
    if (!std::isfinite(distance)) return {1 - blend, 0};

    float gain = 1;
    if (distance > near) {
        if (s.rolloff == AudioRolloff::Linear)
            gain = far > near ? std::max(0.0f, (far - distance) / (far - near)) : 0.0f;
        else
            gain = near / std::min(distance, far);
    }
    // A source right at the listener is heard from the middle.
    const float side = distance > 1e-4f ? glm::dot(to_source / distance, right) : 0.0f;
    // With blend 0.5 and gain 0.2 the volume is 0.5 + 0.1 = 0.6, and a source fully to the right
    // pans 0.5.
    return {1 - blend + blend * gain, std::clamp(blend * side, -1.0f, 1.0f)};
}

}  // namespace si
