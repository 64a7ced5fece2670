/*
 * Signs the listener on with the world's AudioSystem when enabled and off when disabled, if that
 * system is present.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"

namespace si {

void AudioListener::describe(TypeBuilder<AudioListener>&) {}

void AudioListener::on_enabled() {
    world().system<AudioSystem>().add_listener(*this);
}

void AudioListener::on_disabled() {
    if (auto* s = world().system_if_present<AudioSystem>()) s->remove_listener(*this);
}

}  // namespace si
