#pragma once
// Footsteps of the first-person walker: one step sound each `stride` metres walked on the ground,
// picked by what is underfoot. The ground says what it is with a FootstepSurface on its collider's
// object or one of its parents; ground without one counts as `default_surface`. No steps while
// swimming or in the air; crouched steps are quieter.
//
// The sounds play through `audio` (an AudioSource, usually on the player's object).

#include "engine/audio/audio_clip.h"
#include "engine/math/math.h"
#include "engine/scene/fields.h"

namespace si {

class AudioSource;

enum class GroundSurface { Sand, Grass, Wood };
SI_ENUM_NAMES(GroundSurface, "Sand", "Grass", "Wood")

class FootstepSurface : public Component {
public:
    static constexpr const char* kTypeName = "FootstepSurface";

    GroundSurface surface = GroundSurface::Sand;

    static void describe(TypeBuilder<FootstepSurface>& t);
};

class FpsFootsteps : public Component {
public:
    static constexpr const char* kTypeName = "FpsFootsteps";

    Ref<AudioSource> audio;
    AudioClipRef sand;
    AudioClipRef grass;
    AudioClipRef wood;
    GroundSurface default_surface = GroundSurface::Sand;
    float stride = 1.6f;          // metres between two steps
    float volume = 0.8f;          // of a step, standing
    float crouch_volume = 0.35f;  // of a step, crouched

    static void describe(TypeBuilder<FpsFootsteps>& t);

    // What the walker stands on now (default_surface when nothing with a FootstepSurface is below).
    GroundSurface surface_underfoot() const;
    int steps_taken() const { return steps_; }

    void on_enabled() override;
    void on_frame() override;

private:
    AudioClipRef clip_for(GroundSurface s) const;

    Vec3 last_position_{0.0f};
    float walked_ = 0;  // metres since the last step
    int steps_ = 0;
};

}  // namespace si
