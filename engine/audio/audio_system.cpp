/*
 * Holds one entry for each sounding voice, tied to its source by a Ref, and lets sources start,
 * stop and query them. Each animate drops voices that ended or lost their source, refreshes the
 * others from the source's settings and the listener's place, moves them on, and passes a copy of
 * the list to the backend.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"

namespace si {

namespace {
// In seconds. A position summed from many frame times can land just short of the length; within
// this distance it counts as the end.
constexpr double kVoiceEndSlack = 1e-7;
}

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<NullAudioBackend>()) {}

void AudioSystem::set_backend(std::unique_ptr<AudioBackend> backend) {
    // Null brings back the null backend, so backend_ can be used without a check.
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioSystem::add_listener(AudioListener& listener) {
    // Removing first keeps a listener in the list once and moves it to the back, where listener()
    // looks first.
    remove_listener(listener);
    listeners_.emplace_back(&listener);
}

void AudioSystem::remove_listener(const AudioListener& listener) {
    // Entries whose listener is gone are dropped along the way.
    std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return !l || l.get() == &listener; });
}

AudioListener* AudioSystem::listener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (AudioListener* l = it->get()) return l;
    return nullptr;
}

void AudioSystem::follow_source(Entry& e, const AudioSource& s) const {
    // Volume, pitch, looping and where it is heard from follow the source while the voice sounds.
    float volume = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 0.0f;
    SpatialGain placed;
    if (const AudioListener* ears = listener()) {
        const Transform& at = ears->transform();
        placed = spatial_gain(s.spatial(), s.transform().position(), at.position(), at.right());
    }
    // A scale above 1 can make up for a low source volume or for distance, but the product stops
    // at 1: 0.5 x 3 x 1 gives 1.
    e.voice.volume = std::clamp(volume * e.volume_scale * placed.volume, 0.0f, 1.0f);
    e.voice.pan = placed.pan;
    e.voice.pitch = std::isfinite(s.pitch) ? std::clamp(s.pitch, 0.0f, 3.0f) : 0.0f;
    e.voice.loop = e.main && s.loop;
    double scale = s.ignore_time_scale ? 1.0 : world_.time().time_scale();
    // Pitch 1.5 at time scale 0.5 gives a rate of 0.75.
    e.voice.rate = float(e.voice.pitch * scale);
}

uint64_t AudioSystem::start(AudioSource& source, AudioClipRef clip, bool main, float volume_scale) {
    if (main) std::erase_if(entries_, [&](const Entry& e) { return e.main && e.source.get() == &source; });
    // What is heard, for tests and testers reading a headless run.
    if (Trace* t = world_.trace(); t && clip)
        t->event("sound", {{"path", source.object().path()}, {"clip", clip->name()}});
    Entry e;
    e.voice.id = next_id_++;
    e.voice.clip = std::move(clip);
    e.source.reset(&source);
    e.main = main;
    e.volume_scale = std::isfinite(volume_scale) ? std::max(0.0f, volume_scale) : 0.0f;
    e.started_frame = world_.time().frame();
    // Filled in before it is stored, so voices() has the right volume and pan even before the next
    // animate.
    follow_source(e, source);
    entries_.push_back(std::move(e));
    return entries_.back().voice.id;
}

void AudioSystem::stop_all(const AudioSource& source) {
    std::erase_if(entries_, [&](const Entry& e) { return e.source.get() == &source; });
}

bool AudioSystem::is_playing(const AudioSource& source) const {
    for (const Entry& e : entries_)
        if (e.source.get() == &source) return true;
    return false;
}

const AudioVoice* AudioSystem::main_voice(const AudioSource& source) const {
    for (const Entry& e : entries_)
        if (e.main && e.source.get() == &source) return &e.voice;
    return nullptr;
}

void AudioSystem::set_main_position(const AudioSource& source, double seconds) {
    // A position set to the full length ends the clip at the first animate after its starting
    // frame, or takes it back to 0 when it loops.
    for (Entry& e : entries_)
        if (e.main && e.source.get() == &source)
            e.voice.position = std::clamp(seconds, 0.0, e.voice.clip ? e.voice.clip->length() : 0.0);
}

std::vector<AudioVoice> AudioSystem::voices() const {
    std::vector<AudioVoice> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.voice);
    return out;
}

void AudioSystem::animate(double dt) {
    const double unscaled = world_.time().unscaled_delta_time();
    const int64_t frame = world_.time().frame();
    std::erase_if(entries_, [&](Entry& e) {
        const AudioSource* s = e.source.get();
        if (!s || !e.voice.clip) return true;  // the source went away: so do its sounds
        // Comes before the move, so a loop switched off since the last frame already lets the clip
        // end in this pass.
        follow_source(e, *s);
        // A voice started in this frame starts at this frame's time: it has not moved yet.
        if (e.started_frame == frame) return false;
        // Uses pitch and not rate, because dt already holds the time scale and would have it
        // applied twice.
        e.voice.position += (s->ignore_time_scale ? unscaled : dt) * e.voice.pitch;
        const double length = e.voice.clip->length();
        if (e.voice.position + kVoiceEndSlack < length) return false;
        // An empty clip ends even when looping, since fmod by 0 gives no usable position.
        if (!e.voice.loop || length <= 0) return true;
        // Keeps the overshoot, also across several rounds: 0.62 in a clip of 0.25 s goes on at
        // 0.12.
        e.voice.position = std::fmod(e.voice.position, length);
        // A position just short of the length passes fmod unchanged, though it already counted as
        // the end, so the new round starts at 0.
        if (e.voice.position + kVoiceEndSlack >= length) e.voice.position = 0;
        return false;
    });
    // Runs with an empty list too; a voice that ended is simply absent from it.
    backend_->update(voices(), unscaled);
}

}  // namespace si
