#pragma once
// The ears of the scene, usually on the player's camera. Sources with a spatial blend above 0 get
// quieter with their distance from it and sound from its left or right. With several listeners the
// one enabled last hears; with none every source plays as if it stood at the listener.

#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace si {

class AudioListener : public Component {
public:
    static constexpr const char* kTypeName = "AudioListener";

    static void describe(TypeBuilder<AudioListener>& t);

    void on_enabled() override;
    void on_disabled() override;
};

}  // namespace si
