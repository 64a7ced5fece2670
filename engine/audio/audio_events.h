#pragma once
// Sounds cued by number: the operation "PlaySound" with an int plays sounds[n] once through
// `audio` (the AudioSource on this object unless set). Animation events cue it
// ({"time": 0, "operation": "PlaySound", "int": 0}), so a clip says when its sounds come, and
// buttons or scripts can do the same. A number outside the list is a warning naming the object.

#include <set>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace si {

class AudioSource;

class AudioEvents : public Component {
public:
    static constexpr const char* kTypeName = "AudioEvents";

    std::vector<AudioClipRef> sounds;
    Ref<AudioSource> audio;
    float volume = 1;

    static void describe(TypeBuilder<AudioEvents>& t);

    void PlaySound(int index);

private:
    std::set<int> warned_;
};

}  // namespace si
