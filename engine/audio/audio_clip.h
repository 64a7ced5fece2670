#pragma once
// A sound: PCM samples held as floats in [-1, 1], interleaved when stereo. Loaded from a WAV file
// (16-bit PCM or 32-bit float, mono or stereo) or generated from a tone description, so that the
// game has sounds without recorded assets. The formats are in docs/formats/audio.md.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/scene/fields.h"

namespace si {

class AssetStore;

enum class ToneWave { Sine, Square, Triangle, Saw, Noise };
SI_ENUM_NAMES(ToneWave, "sine", "square", "triangle", "saw", "noise")

// A generated tone: a wave whose pitch slides from `frequency` to `to_frequency`.
struct ToneDescription {
    double frequency = 440;     // Hz
    double to_frequency = 440;  // Hz, the same for a steady tone
    double seconds = 0.25;
    ToneWave wave = ToneWave::Sine;
    float volume = 0.5f;  // peak amplitude, 0 to 1

    // "tone:440hz:0.25s", "tone:440-880hz:300ms:square:40%" (parts after "tone:" in any order).
    [[nodiscard]] static std::optional<ToneDescription> parse(std::string_view text, std::string* error);
    // {"freq": 440, "to_freq": 880, "seconds": 0.25, "wave": "square", "volume": 0.4}
    [[nodiscard]] static std::optional<ToneDescription> from_value(const Value& v, std::string* error);
};

class AudioClip {
public:
    static constexpr int kToneSampleRate = 44100;

    // A .wav file, or a .json file holding {"tone": {...}}.
    [[nodiscard]] static std::shared_ptr<AudioClip> load_asset(const std::filesystem::path& file,
                                                               AssetStore& store, std::string* error);
    // The bytes of a WAV file; errors start with `source`.
    static std::shared_ptr<AudioClip> from_wav(std::string_view bytes, std::string name,
                                               const std::string& source, std::string* error);
    static std::shared_ptr<AudioClip> from_tone(const ToneDescription& tone, std::string name);

    AudioClip(std::string name, int channels, int sample_rate, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sample_rate() const { return sample_rate_; }
    int64_t frames() const { return int64_t(samples_.size()) / channels_; }
    double length() const { return double(frames()) / sample_rate_; }  // seconds
    const std::vector<float>& samples() const { return samples_; }
    // One channel of one frame; 0 outside the clip. A mono clip gives its one channel for both.
    float sample(int64_t frame, int channel) const;

private:
    std::string name_;
    int channels_ = 1;
    int sample_rate_ = kToneSampleRate;
    std::vector<float> samples_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// A sound in scene data: the path of a .wav or tone .json file, a tone string "tone:...",
// an object {"tone": {...}}, or null.
[[nodiscard]] AudioClipRef read_audio_clip(const Value& v, AssetStore& assets, std::string* error);

template <>
struct FieldCodec<AudioClipRef> {
    static std::string read(AudioClipRef& out, const Value& v, LoadContext& ctx);
    static void remap(AudioClipRef&, const CloneMap&) {}
    static Value write(const AudioClipRef& v);
    static std::string type_name() { return "sound (path or tone)"; }
};

}  // namespace si
