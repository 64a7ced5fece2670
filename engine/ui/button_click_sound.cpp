/*
 * Plays one clip per call through an AudioSource. A missing clip, an inactive component or no
 * source at all makes the call silent rather than an error.
 */
#include "engine/ui/button_click_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene_object.h"

namespace si {

void ButtonClickSound::describe(TypeBuilder<ButtonClickSound>& t) {
    t.field("clip", &ButtonClickSound::clip).about("played once for every click of a button at or below");
    t.field("audio", &ButtonClickSound::audio)
        .about("the source that plays it; empty: the one on this object");
    t.field("volume", &ButtonClickSound::volume).about("0 to 1");
}

void ButtonClickSound::play() {
    if (!clip || !active_and_enabled()) return;
    // The fallback is looked up at each click rather than stored, so it follows changes to this
    // object's components.
    AudioSource* out = audio ? audio.get() : get_component<AudioSource>();
    if (out) out->play_one_shot(clip, volume);
}

}  // namespace si
