#pragma once
// The SDL audio backend: mixes every voice the audio system lists into the sound device.
//
// The audio system moves voices on the game's clock once a frame; the device asks for samples on
// its own thread at its own pace. So the backend keeps its own play position for each voice,
// moved by the device at the voice's rate, and takes the game's position only for a new voice or
// when the two drift apart by more than a frame or two (a seek, a hitch): no clicks from
// snapping every frame, no drifting away either.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace si::desktop {

// The audio drivers to try in turn: the one SDL_AUDIODRIVER names, else SDL's own list without
// the drivers that cannot play here (ALSA with no sound card), and SDL's silent dummy last.
std::vector<std::string> audio_drivers_to_try();

class SdlAudioBackend : public AudioBackend {
public:
    // Opens the first driver of audio_drivers_to_try() that gives a device; nullptr (and why in
    // *error) if none does.
    [[nodiscard]] static std::unique_ptr<SdlAudioBackend> open(std::string* error);
    ~SdlAudioBackend() override;

    void update(const std::vector<AudioVoice>& voices, double dt) override;

    int sample_rate() const { return rate_; }
    const std::string& driver() const { return driver_; }

private:
    SdlAudioBackend() = default;
    static void callback(void* self, Uint8* stream, int length);
    void mix(float* out, int frames);

    struct Playing {
        AudioVoice voice;  // position: where the device is in the clip
    };
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 48000;
    std::string driver_;
    std::mutex mutex_;
    std::vector<Playing> playing_;
    std::vector<AudioVoice> scratch_;
};

}  // namespace si::desktop
