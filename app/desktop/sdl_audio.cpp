/*
 * Plays the game's list of voices through an SDL device. open() picks a driver and starts the
 * device; from then on SDL runs callback() on its own thread, where mix() renders playing_ and
 * moves each voice on. update() replaces that list from the game's side, keeping the device's own
 * positions where they are close enough. mutex_ guards playing_ between the two threads.
 */
#include "app/desktop/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"

namespace si::desktop {

namespace {
// How far the device's position may stray from the game's before it follows the game (seconds).
constexpr double kMaxDrift = 0.08;

// Whether the kernel has any ALSA sound card. Without one, ALSA (and sndio on top of it) writes a
// screenful of its own errors to stderr before failing.
bool alsa_has_a_card() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first)) return false;
    return first.find("no soundcards") == std::string::npos;
}

}  // namespace

std::vector<std::string> audio_drivers_to_try() {
    // A driver asked for by name is tried as it is ("" lets SDL read SDL_AUDIODRIVER itself).
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    // The dummy still follows, so a named driver that fails ends in silence rather than in no
    // backend.
    if (asked && *asked) return {"", "dummy"};
    std::vector<std::string> order;
    const bool alsa = alsa_has_a_card();
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        std::string name = SDL_GetAudioDriver(i);
        if (name == "dummy" || name == "disk") continue;  // silent, or writes a file
        if (!alsa && (name == "alsa" || name == "sndio")) continue;
        order.push_back(std::move(name));
    }
    order.push_back("dummy");
    return order;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* error) {
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::callback;
    // The callback holds this raw pointer; the object lives on the heap, so its address stays the
    // same when the unique_ptr is returned.
    want.userdata = b.get();
    SDL_AudioSpec have{};
    std::string reasons;
    for (const std::string& driver : audio_drivers_to_try()) {
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        const bool by_name = !driver.empty();
        int rc = by_name ? SDL_AudioInit(driver.c_str()) : SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (rc == 0) {
            // Only the frequency may differ from what was asked. SDL converts the rest, so mix()
            // can count on stereo floats.
            b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (b->device_) break;
        }
        reasons += (reasons.empty() ? "" : "; ") + (by_name ? driver : std::string("default")) + ": " +
                   SDL_GetError();
        if (by_name) SDL_AudioQuit();
    }
    if (!b->device_) {
        if (error) *error = reasons;
        return nullptr;
    }
    b->rate_ = have.freq;
    const char* name = SDL_GetCurrentAudioDriver();
    b->driver_ = name ? name : "?";
    // A device opens paused, so the callback first runs here, after rate_ is set.
    SDL_PauseAudioDevice(b->device_, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    // Closing ends the callback before the mutex and the lists it uses are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
}

// Voices are matched by id. One missing from the new list stops; for one that stays, everything
// but perhaps its position comes from the game.
void SdlAudioBackend::update(const std::vector<AudioVoice>& voices, double) {
    std::lock_guard lock(mutex_);
    std::vector<Playing> next;
    next.reserve(voices.size());
    for (const AudioVoice& v : voices) {
        auto it = std::find_if(playing_.begin(), playing_.end(),
                               [&](const Playing& p) { return p.voice.id == v.id; });
        Playing p{v};
        if (it != playing_.end()) {
            double ours = it->voice.position, theirs = v.position;
            double length = v.clip ? v.clip->length() : 0;
            double drift = std::abs(ours - theirs);
            // Near a loop's seam the short way round counts: in a 10 s clip, 9.98 against 0.02 is
            // 9.96 apart, which becomes 0.04 and keeps the device's position.
            if (v.loop && length > 0) drift = std::min(drift, length - std::fmod(drift, length));
            if (drift <= kMaxDrift) p.voice.position = ours;
        }
        next.push_back(std::move(p));
    }
    playing_ = std::move(next);
}

void SdlAudioBackend::callback(void* self, Uint8* stream, int length) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    std::memset(stream, 0, size_t(length));
    // length is in bytes and a frame is two floats: 8192 bytes make 1024 frames.
    b->mix(reinterpret_cast<float*>(stream), length / int(2 * sizeof(float)));
}

void SdlAudioBackend::mix(float* out, int frames) {
    std::lock_guard lock(mutex_);
    scratch_.clear();
    for (const Playing& p : playing_) scratch_.push_back(p.voice);
    mix_voices(scratch_, out, frames, rate_);
    const double seconds = double(frames) / rate_;
    // mix_voices works on the copies in scratch_, so the lasting positions are moved here; a voice
    // at rate 2 covers twice the time.
    for (Playing& p : playing_) p.voice.position += seconds * p.voice.rate;
    // Voices added together can go beyond full scale.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace si::desktop
