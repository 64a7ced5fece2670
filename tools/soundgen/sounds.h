#pragma once
// The game's generated sounds: what each one is, and the recipe that makes it from a seed. The same
// seed always gives the same samples; another seed gives another take of the same sound (other
// noise, another melody) with the same character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/soundgen/synth.h"

namespace si::soundgen {

constexpr int kSampleRate = 22050;
// The seed the committed files in assets/sounds/generated/ were made with.
constexpr uint64_t kDefaultSeed = 1717;

struct SoundInfo {
    std::string_view name;  // file name without ".wav"
    std::string_view what;
    bool loops;  // made to come round without a seam
};

// Every sound the generator makes, in a fixed order.
const std::vector<SoundInfo>& sound_list();

// The samples of one sound (mono, kSampleRate); empty for a name not in sound_list().
Samples make_sound(std::string_view name, uint64_t seed);

}  // namespace si::soundgen
