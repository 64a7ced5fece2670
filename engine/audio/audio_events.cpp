/*
 * Plays a numbered sound as a one-shot through an AudioSource, after checking first the number and
 * then the source.
 */
#include "engine/audio/audio_events.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace si {

void AudioEvents::describe(TypeBuilder<AudioEvents>& t) {
    t.field("sounds", &AudioEvents::sounds).about("the sounds PlaySound picks by number");
    t.field("audio", &AudioEvents::audio).about("the source that plays them; empty: the one on this object");
    t.field("volume", &AudioEvents::volume).about("0 to 1, for each sound played");
    t.operation("PlaySound", &AudioEvents::PlaySound)
        .about("plays sounds[n] once (an animation event cues it)");
}

void AudioEvents::PlaySound(int index) {
    // A negative number is caught before the cast to size_t would turn it into a huge index. A
    // null entry counts as missing too.
    if (index < 0 || size_t(index) >= sounds.size() || !sounds[size_t(index)]) {
        // insert reports true the first time only, so a repeated cue logs once per number.
        if (warned_.insert(index).second)
            log_warning("AudioEvents on \"{}\": no sound {} (it has {})", object().path(), index,
                        sounds.size());
        return;
    }
    // Looked up at each call, so a source set later serves the next cue.
    AudioSource* out = audio ? audio.get() : get_component<AudioSource>();
    if (!out) {
        if (warned_.insert(-1).second)
            log_warning("AudioEvents on \"{}\": no AudioSource to play through", object().path());
        return;
    }
    out->play_one_shot(sounds[size_t(index)], volume);
}

}  // namespace si
