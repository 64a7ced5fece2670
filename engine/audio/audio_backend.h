#pragma once
// Where sound goes. The audio system keeps every playing voice's position on the game's clock and
// hands the backend the full list once a frame; a backend turns that into sound (the desktop's SDL
// backend) or keeps it (the null backend, for headless runs and tests). A backend never decides
// when a sound ends: a voice missing from the list has ended or was stopped.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace si {

struct AudioVoice {
    uint64_t id = 0;  // the same for as long as the voice sounds; never reused in a run
    AudioClipRef clip;
    double position = 0;  // seconds into the clip, on the game's clock
    float volume = 1;     // final gain, 0 to 1 (source volume x one-shot volume x distance)
    float pan = 0;        // -1 all left, 0 centre, 1 all right (where the source is heard from)
    float pitch = 1;      // clip seconds per second of the voice's clock
    // Clip seconds per second of real time right now: pitch x the time scale the voice runs on
    // (0 while the game is paused, for voices on scaled time).
    float rate = 1;
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Once a frame, after positions moved: every voice that sounds now, oldest first. dt is the
    // frame's real time.
    virtual void update(const std::vector<AudioVoice>& voices, double dt) = 0;
};

// Plays nothing; keeps the last list for tests.
class NullAudioBackend : public AudioBackend {
public:
    void update(const std::vector<AudioVoice>& voices, double) override {
        voices_ = voices;
        ++updates_;
    }
    const std::vector<AudioVoice>& voices() const { return voices_; }
    int64_t updates() const { return updates_; }

private:
    std::vector<AudioVoice> voices_;
    int64_t updates_ = 0;
};

// Adds `frames` stereo frames at `output_rate` of every voice, starting at its position and moving
// at its rate, into `out` (interleaved left, right; not cleared first). Linear interpolation between
// samples; a looping voice comes round, any other goes quiet at its end. Panning turns the far
// side down and leaves the near side as it is, so a centred voice plays at its volume on both.
// For backends that mix themselves.
void mix_voices(const std::vector<AudioVoice>& voices, float* out, int frames, int output_rate);

}  // namespace si
