#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace si {

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("play_on_awake", &AudioSource::play_on_awake);
    t.field("loop", &AudioSource::loop);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("ignore_time_scale", &AudioSource::ignore_time_scale);
    t.field("spatial_blend", &AudioSource::spatial_blend);
    t.field("min_distance", &AudioSource::min_distance);
    t.field("max_distance", &AudioSource::max_distance);
    t.field("rolloff", &AudioSource::rolloff);
    t.operation("Play", &AudioSource::play);
    t.operation("Stop", &AudioSource::stop);
}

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
    world().system<AudioSystem>().start(*this, std::move(sound), false, volume_scale);
}

bool AudioSource::is_playing() const {
    auto* s = world().system_if_present<AudioSystem>();
    return s && s->is_playing(*this);
}

double AudioSource::time() const {
    auto* s = world().system_if_present<AudioSystem>();
    const AudioVoice* v = s ? s->main_voice(*this) : nullptr;
    return v ? v->position : 0.0;
}

void AudioSource::set_time(double seconds) {
    if (auto* s = world().system_if_present<AudioSystem>()) s->set_main_position(*this, seconds);
}

void AudioSource::on_enabled() {
    if (play_on_awake && clip) play();
}

void AudioSource::on_disabled() {
    stop();
}

}  // namespace si
