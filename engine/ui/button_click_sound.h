#pragma once
// The sound of a button press for every button under this object (put it on a canvas): each click
// that runs plays `clip` once through `audio`, the AudioSource on this object unless set. Give
// that source ignore_time_scale, or clicks on pause screens stand still with the game.

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace si {

class AudioSource;

class ButtonClickSound : public Component {
public:
    static constexpr const char* kTypeName = "ButtonClickSound";

    AudioClipRef clip;
    Ref<AudioSource> audio;
    float volume = 1;

    static void describe(TypeBuilder<ButtonClickSound>& t);

    // Called by a button under this object when it is clicked.
    void play();
};

}  // namespace si
