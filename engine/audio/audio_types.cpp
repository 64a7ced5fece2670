/*
 * Adds the audio source, listener and events components to the one global type registry, a call
 * for each.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_events.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"

namespace si {

void register_audio_types() {
    TypeRegistry::global().add<AudioSource>();
    TypeRegistry::global().add<AudioListener>();
    TypeRegistry::global().add<AudioEvents>();
}

}  // namespace si
