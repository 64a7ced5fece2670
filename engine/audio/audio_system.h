#pragma once
// Keeps the playing voices of every audio source on the game's clock and hands them to the audio
// backend once a frame, in the animation step. A voice's clock starts in the frame it is started
// and moves by the frame's scaled time (unscaled for sources that ignore the time scale) times its
// pitch; a voice that is not looping ends when it reaches its clip's length.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/ref.h"
#include "engine/scene/world.h"

namespace si {

class AudioListener;
class AudioSource;

class AudioSystem : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    void animate(double dt) override;

    // The null backend until one is set (the desktop sets its SDL backend).
    void set_backend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Voices of a source. The main voice is the source's clip; starting it again replaces it.
    uint64_t start(AudioSource& source, AudioClipRef clip, bool main, float volume_scale);
    void stop_all(const AudioSource& source);
    bool is_playing(const AudioSource& source) const;
    const AudioVoice* main_voice(const AudioSource& source) const;
    void set_main_position(const AudioSource& source, double seconds);

    // Every voice sounding now, oldest first (what the backend got last, plus any started since).
    std::vector<AudioVoice> voices() const;

    // Called by AudioListener when it is enabled and disabled; the latest one alive hears.
    void add_listener(AudioListener& listener);
    void remove_listener(const AudioListener& listener);
    AudioListener* listener() const;

private:
    struct Entry {
        AudioVoice voice;
        Ref<AudioSource> source;
        bool main = false;
        float volume_scale = 1;
        int64_t started_frame = 0;
    };
    void follow_source(Entry& e, const AudioSource& s) const;

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Entry> entries_;
    std::vector<Ref<AudioListener>> listeners_;
    uint64_t next_id_ = 1;
};

}  // namespace si
