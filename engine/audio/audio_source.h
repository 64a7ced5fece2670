#pragma once
// A sound emitter on a scene object: one main clip (play, stop, loop) and any number of one-shots
// on top. Playback follows the game's clock: a clip of 0.25 s that starts in a frame is playing
// until 0.25 s of scaled time later (divided by the pitch), whatever the backend does.

#include <cstdint>
#include <set>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_distance.h"
#include "engine/scene/fields.h"

namespace si {

class AudioSource : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";

    AudioClipRef clip;
    bool play_on_awake = true;  // play the clip whenever the source is enabled
    bool loop = false;
    float volume = 1;                // 0 to 1
    float pitch = 1;                 // playback speed, 0 to 3
    bool ignore_time_scale = false;  // keep playing while the game is paused (menu sounds)
    // Placing the sound in the world (see AudioListener): 0 plays it the same everywhere.
    float spatial_blend = 0;
    float min_distance = 1;   // metres of full volume around the source
    float max_distance = 50;  // metres where the rolloff ends
    AudioRolloff rolloff = AudioRolloff::Logarithmic;

    static void describe(TypeBuilder<AudioSource>& t);

    // The clip from its start (again, if it was playing).
    void play();
    // Stops the clip and every one-shot of this source.
    void stop();
    // The sound once at volume_scale x volume, over whatever else plays.
    void play_one_shot(AudioClipRef sound, float volume_scale = 1);
    // The clip or any one-shot is sounding.
    bool is_playing() const;
    SpatialSettings spatial() const { return {spatial_blend, min_distance, max_distance, rolloff}; }
    // Where the clip is, in seconds (0 when it is not playing); setting it moves a playing clip.
    double time() const;
    void set_time(double seconds);

    void on_enabled() override;
    void on_disabled() override;

private:
    void warn_once(const std::string& key, const std::string& message);
    std::set<std::string> warned_;
};

}  // namespace si
