#pragma once
// How loud a source sounds at a distance from the listener, and from which side.

#include "engine/math/math.h"
#include "engine/scene/fields.h"

namespace si {

// Logarithmic: full volume up to min_distance, then min_distance / distance (half as loud at twice
// the distance, as sound falls off in the open), no quieter beyond max_distance.
// Linear: full volume up to min_distance, falling in a straight line to silence at max_distance.
enum class AudioRolloff { Logarithmic, Linear };
SI_ENUM_NAMES(AudioRolloff, "Logarithmic", "Linear")

struct SpatialSettings {
    float spatial_blend = 0;  // 0: plays the same everywhere; 1: fully placed in the world
    float min_distance = 1;
    float max_distance = 50;
    AudioRolloff rolloff = AudioRolloff::Logarithmic;
};

struct SpatialGain {
    float volume = 1;  // 0 to 1
    float pan = 0;     // -1 left, 0 centre, 1 right
};

// A source at `source` heard by a listener at `listener` whose right is `right` (a unit vector).
// Settings out of range are brought into range (blend 0 to 1, min_distance at least 0.01,
// max_distance at least min_distance).
SpatialGain spatial_gain(const SpatialSettings& s, Vec3 source, Vec3 listener, Vec3 right);

}  // namespace si
