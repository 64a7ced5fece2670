/*
 * Forwards playback calls to the world's AudioSystem, which holds the voices; the source itself
 * keeps its settings and the keys of warnings already given. Starting a sound needs a clip and an
 * active, enabled source, while stopping and asking also work with no system present. Enabling may
 * start the clip, and disabling ends whatever the source was playing.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace si {

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .about("the source's own sound (a WAV file, a tone file or an inline tone)");
    t.field("play_on_awake", &AudioSource::play_on_awake).about("plays clip whenever the source is enabled");
    t.field("loop", &AudioSource::loop).about("clip comes round again at its end");
    t.field("volume", &AudioSource::volume).about("0 to 1");
    t.field("pitch", &AudioSource::pitch).about("playback speed, 0 to 3");
    t.field("ignore_time_scale", &AudioSource::ignore_time_scale)
        .about("keeps playing while the game is paused (menu sounds)");
    t.field("spatial_blend", &AudioSource::spatial_blend)
        .about("0: the same everywhere; 1: placed in the world, heard from where it is");
    t.field("min_distance", &AudioSource::min_distance).about("metres around the source at full volume");
    t.field("max_distance", &AudioSource::max_distance).about("metres where the rolloff ends");
    t.field("rolloff", &AudioSource::rolloff)
        .about(
            "Logarithmic: min_distance / distance past min_distance, no quieter past max_distance; Linear: "
            "down to silence at max_distance");
    t.operation("Play", &AudioSource::play).about("plays clip from the start, also when already playing");
    t.operation("Stop", &AudioSource::stop).about("stops clip and every one-shot sound of the source");
}

// Logs the first message for a key and drops later ones. play and play_one_shot share the key
// "inactive", so between them they warn about it once.
void AudioSource::warn_once(const std::string& key, const std::string& message) {
    if (warned_.insert(key).second) log_warning("AudioSource on \"{}\": {}", object().path(), message);
}

void AudioSource::play() {
    if (!clip) {
        warn_once("no-clip", "no clip to play");
        return;
    }
    if (!active_and_enabled()) {
        warn_once("inactive", "cannot play while disabled or on an inactive object");
        return;
    }
    // true makes this the main voice in place of the one before; the scale 1 leaves the source's
    // volume as it is.
    world().system<AudioSystem>().start(*this, clip, true, 1);
}

void AudioSource::stop() {
    if (auto* s = world().system_if_present<AudioSystem>()) s->stop_all(*this);
}

void AudioSource::play_one_shot(AudioClipRef sound, float volume_scale) {
    if (!sound) {
        warn_once("no-one-shot", "play_one_shot was given no clip");
        return;
    }
    if (!active_and_enabled()) {
        warn_once("inactive", "cannot play while disabled or on an inactive object");
        return;
    }
    // false adds a voice beside those already sounding, so a sound can overlap itself.
    world().system<AudioSystem>().start(*this, std::move(sound), false, volume_scale);
}

bool AudioSource::is_playing() const {
    auto* s = world().system_if_present<AudioSystem>();
    return s && s->is_playing(*this);
}

double AudioSource::time() const {
    auto* s = world().system_if_present<AudioSystem>();
    // The pointer leads into the system's list, where starting or stopping a voice can move the
    // entries, so it is read at once and not kept.
    const AudioVoice* v = s ? s->main_voice(*this) : nullptr;
    return v ? v->position : 0.0;
}

// Without a main voice this does nothing, and the time is not kept for a later play.
void AudioSource::set_time(double seconds) {
    if (auto* s = world().system_if_present<AudioSystem>()) s->set_main_position(*this, seconds);
}

void AudioSource::on_enabled() {
    // The clip is tested here because play would log a warning for a source that has none.
    if (play_on_awake && clip) play();
}

void AudioSource::on_disabled() {
    stop();
}

}  // namespace si
