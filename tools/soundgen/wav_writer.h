#pragma once
// Samples as the bytes of a 16-bit PCM mono WAV file (what the engine's clip loader reads).

#include <string>

#include "tools/soundgen/synth.h"

namespace si::soundgen {

// Samples outside [-1, 1] are clipped; rounding is to the nearest step.
std::string wav_file(const Samples& samples, int sample_rate);

}  // namespace si::soundgen
