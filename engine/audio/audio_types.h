#pragma once

namespace si {
// Describes the audio components (AudioSource) to the type registry.
void register_audio_types();
}  // namespace si
