// The sound generator: the committed sounds are what it makes from its default seed, byte for
// byte; a seed always gives the same bytes and another seed another take; every sound loads in the
// engine's clip reader, is neither silent nor clipped, and the loops come round without a seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/audio/audio_clip.h"
#include "tools/soundgen/sounds.h"
#include "tools/soundgen/wav_writer.h"

namespace si {
namespace {

namespace fs = std::filesystem;
using namespace soundgen;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string bytes_of(std::string_view name, uint64_t seed) {
    return wav_file(make_sound(name, seed), kSampleRate);
}

const fs::path kCommitted = fs::path(SI_ASSETS_DIR) / "sounds" / "generated";

TEST(SoundGenerator, TheCommittedSoundsAreWhatTheDefaultSeedMakes) {
    std::set<std::string> expected;
    for (const SoundInfo& s : sound_list()) {
        const std::string file = std::string(s.name) + ".wav";
        expected.insert(file);
        ASSERT_TRUE(fs::is_regular_file(kCommitted / file)) << kCommitted / file << " is missing";
        // Not EXPECT_EQ on the bytes: a mismatch would print half a megabyte.
        EXPECT_TRUE(slurp(kCommitted / file) == bytes_of(s.name, kDefaultSeed))
            << file << " differs from what the generator makes now: run "
            << "si-soundgen --out assets/sounds/generated and commit the result";
    }
    std::set<std::string> present;
    for (const auto& e : fs::directory_iterator(kCommitted)) present.insert(e.path().filename().string());
    EXPECT_EQ(present, expected) << "a file in " << kCommitted << " that the generator does not make";
}

TEST(SoundGenerator, OneSeedGivesTheSameBytesAndAnotherSeedAnotherTake) {
    for (const SoundInfo& s : sound_list()) {
        const std::string a = bytes_of(s.name, 42), b = bytes_of(s.name, 42), c = bytes_of(s.name, 43);
        EXPECT_TRUE(a == b) << s.name << " is not the same twice from one seed";
        EXPECT_FALSE(a == c) << s.name << " does not change with the seed";
        EXPECT_EQ(a.size(), c.size()) << s.name << ": a take keeps the sound's length";
    }
    EXPECT_TRUE(make_sound("no_such_sound", 1).empty());
}

double rms(const std::vector<float>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(count));
}

TEST(SoundGenerator, EverySoundLoadsIsAudibleUnclippedAndLoopsCloseWithoutASeam) {
    for (const SoundInfo& s : sound_list()) {
        SCOPED_TRACE(std::string(s.name));
        std::string err;
        auto clip = AudioClip::from_wav(bytes_of(s.name, kDefaultSeed), std::string(s.name), "gen", &err);
        ASSERT_TRUE(clip) << err;
        EXPECT_EQ(clip->sample_rate(), kSampleRate);
        EXPECT_GT(clip->length(), 0.05);
        EXPECT_LT(clip->length(), 10.0);
        const auto& v = clip->samples();
        float peak = 0;
        for (float x : v) peak = std::max(peak, std::abs(x));
        EXPECT_GT(peak, 0.3f) << "too quiet";
        EXPECT_LE(peak, 0.95f) << "no headroom";
        if (!s.loops) {
            EXPECT_LT(std::abs(v.back()), 0.01f) << "a one-shot ends in silence, not with a click";
            continue;
        }
        // Coming round: the step from the last sample to the first is no bigger than the steps
        // inside the clip, and the level just before the end matches the level just after the start.
        std::vector<float> steps;
        for (size_t i = 1; i < v.size(); ++i) steps.push_back(std::abs(v[i] - v[i - 1]));
        std::sort(steps.begin(), steps.end());
        const float usual = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(v.front() - v.back()), usual) << "a click where the loop comes round";
        const size_t window = size_t(kSampleRate / 20);
        const double head = rms(v, 0, window), tail = rms(v, v.size() - window, window);
        EXPECT_LT(std::max(head, tail) / std::max(std::min(head, tail), 1e-9), 2.0)
            << "the level jumps where the loop comes round: " << tail << " then " << head;
    }
}

}  // namespace
}  // namespace si
