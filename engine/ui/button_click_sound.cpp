#include "engine/ui/button_click_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene_object.h"

namespace si {

void ButtonClickSound::describe(TypeBuilder<ButtonClickSound>& t) {
    t.field("clip", &ButtonClickSound::clip);
    t.field("audio", &ButtonClickSound::audio);
    t.field("volume", &ButtonClickSound::volume);
}

void ButtonClickSound::play() {
    if (!clip || !active_and_enabled()) return;
    AudioSource* out = audio ? audio.get() : get_component<AudioSource>();
    if (out) out->play_one_shot(clip, volume);
}

}  // namespace si
