/*
 * Builds clips of float samples from tone descriptions or WAV data. A tone arrives as text or as a
 * JSON object; both forms end in a ToneDescription, pass check_tone and are rendered by from_tone.
 * load_asset chooses between JSON and WAV by file extension, and read_audio_clip accepts an inline
 * tone or a path that goes through the asset store. Failures come back as an empty result, with
 * the reason in the error string when the caller passed one.
 */
#include "engine/audio/audio_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>

#include "engine/scene/asset_store.h"
#include "engine/scene/scene_data.h"

namespace si {

namespace {

constexpr double kMinFrequency = 20, kMaxFrequency = 20000, kMaxSeconds = 10;

// The whole text must be a number, so "440x" fails. from_chars also accepts "inf" and "nan", which
// the finite check turns away.
bool parse_number(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool has_unit_suffix(std::string_view s, std::string_view tail) {
    // The size test has to come first: with a shorter s the subtraction would wrap around and
    // substr would throw.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::optional<ToneWave> wave_named(std::string_view name) {
    // The null pointer only selects the overload for ToneWave. A name's index becomes the enum
    // value, so the names must be listed in enum order, starting at 0.
    const auto names = si_enum_names(static_cast<ToneWave*>(nullptr));
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    return ToneWave(it - names.begin());
}

// Returns an empty string when the tone is fine. Noise may leave out the frequency, but the
// default frequencies still go through the range check.
std::string check_tone(const ToneDescription& t, bool frequency_given) {
    if (!frequency_given && t.wave != ToneWave::Noise) return "needs a frequency, e.g. 440hz";
    for (double f : {t.frequency, t.to_frequency})
        if (f < kMinFrequency || f > kMaxFrequency)
            return fmt::format("frequency {} Hz is outside {} to {} Hz", f, kMinFrequency, kMaxFrequency);
    // Written as a negated comparison so that NaN is refused as well; the volume test does the
    // same.
    if (!(t.seconds > 0) || t.seconds > kMaxSeconds)
        return fmt::format("length {} s is outside (0, {}] s", t.seconds, kMaxSeconds);
    if (!(t.volume >= 0) || t.volume > 1) return fmt::format("volume {} is outside 0 to 1", t.volume);
    return {};
}

// WAV numbers are little-endian. Putting them together byte by byte works on any host and at any
// alignment.
uint16_t u16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t u32(const unsigned char* p) {
    // Each byte is widened before the shift, so the top one cannot run into the sign bit of an
    // int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

// ----- tones -----

std::optional<ToneDescription> ToneDescription::parse(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<ToneDescription> {
        if (error) *error = fmt::format("tone \"{}\": {}", text, what);
        return std::nullopt;
    };
    constexpr std::string_view prefix = "tone:";
    if (text.substr(0, prefix.size()) != prefix) return fail("a tone description starts with \"tone:\"");
    ToneDescription t;
    bool have_freq = false, have_len = false, have_wave = false, have_vol = false;
    std::string_view rest = text.substr(prefix.size());
    // Parts may come in any order, each kind at most once. "tone:440-880hz:250ms:50%" gives a
    // slide from 440 to 880 Hz, 0.25 s and volume 0.5, with the wave left at its default.
    while (true) {
        auto colon = rest.find(':');
        std::string_view part = rest.substr(0, colon);
        // Matching uses the lower-case copy, while messages quote the part as it was written.
        std::string lower(part);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        std::string_view p = lower;
        double a = 0, b = 0;
        if (has_unit_suffix(p, "hz")) {
            if (have_freq) return fail("two frequencies");
            std::string_view num = p.substr(0, p.size() - 2);
            // The search starts at index 1 so that a leading minus is not taken for a slide:
            // "-5hz" is read as the number -5 and refused later by the range check.
            auto dash = num.find('-', 1);
            if (dash == std::string_view::npos) {
                if (!parse_number(num, a)) return fail(fmt::format("bad frequency \"{}\"", part));
                b = a;
            } else if (!parse_number(num.substr(0, dash), a) || !parse_number(num.substr(dash + 1), b)) {
                return fail(fmt::format("bad frequency slide \"{}\" (e.g. 440-880hz)", part));
            }
            t.frequency = a;
            t.to_frequency = b;
            have_freq = true;
        } else if (has_unit_suffix(p, "ms") && parse_number(p.substr(0, p.size() - 2), a)) {
            // Both length units share have_len, so "1s:250ms" is refused. Their number is parsed
            // in the condition itself, so a word that merely ends in "s" falls through to the wave
            // names and the unknown-part message.
            if (have_len) return fail("two lengths");
            t.seconds = a / 1000;
            have_len = true;
        } else if (has_unit_suffix(p, "s") && parse_number(p.substr(0, p.size() - 1), a)) {
            if (have_len) return fail("two lengths");
            t.seconds = a;
            have_len = true;
        } else if (has_unit_suffix(p, "%") && parse_number(p.substr(0, p.size() - 1), a)) {
            if (have_vol) return fail("two volumes");
            t.volume = float(a / 100);
            have_vol = true;
        } else if (auto w = wave_named(p)) {
            if (have_wave) return fail("two waves");
            t.wave = *w;
            have_wave = true;
        } else {
            return fail(
                fmt::format("unknown part \"{}\" (expected <Hz>hz, <seconds>s or <ms>ms, a wave: sine, "
                            "square, triangle, saw, "
                            "noise, or <volume>%)",
                            part));
        }
        if (colon == std::string_view::npos) break;
        rest = rest.substr(colon + 1);
    }
    // The length is required in both forms, since no default is accepted for it.
    if (!have_len) return fail("needs a length, e.g. 0.25s or 250ms");
    if (auto err = check_tone(t, have_freq); !err.empty()) return fail(err);
    return t;
}

std::optional<ToneDescription> ToneDescription::from_value(const Value& v, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<ToneDescription> {
        if (error) *error = "tone: " + what;
        return std::nullopt;
    };
    if (!v.is_object()) return fail(expected("an object {\"freq\", \"seconds\", ...}", v));
    ToneDescription t;
    bool have_freq = false;
    // Unknown keys are errors, so a misspelt one is reported instead of leaving a default in place
    // unnoticed.
    for (auto& [key, value] : v.as_object()) {
        if (key == "freq" || key == "to_freq" || key == "seconds" || key == "volume") {
            if (!value.is_number()) return fail(fmt::format("\"{}\": {}", key, expected("number", value)));
            double d = value.as_number();
            if (key == "freq") {
                t.frequency = d;
                have_freq = true;
            } else if (key == "to_freq") {
                t.to_frequency = d;
            } else if (key == "seconds") {
                t.seconds = d;
            } else {
                t.volume = float(d);
            }
        } else if (key == "wave") {
            auto w = value.is_string() ? wave_named(value.as_string()) : std::nullopt;
            if (!w)
                return fail("\"wave\": expected \"sine\", \"square\", \"triangle\", \"saw\" or \"noise\"");
            t.wave = *w;
        } else {
            return fail(fmt::format(
                "unknown key \"{}\" (known: \"freq\", \"to_freq\", \"seconds\", \"wave\", \"volume\")", key));
        }
    }
    if (!v.find("seconds")) return fail("needs \"seconds\"");
    // Filled in after the loop because keys may come in any order. With only "freq": 440 the tone
    // stays at 440 Hz throughout.
    if (!v.find("to_freq")) t.to_frequency = t.frequency;
    if (auto err = check_tone(t, have_freq); !err.empty()) return fail(err);
    return t;
}

std::shared_ptr<AudioClip> AudioClip::from_tone(const ToneDescription& tone, std::string name) {
    const int rate = kToneSampleRate;
    // At least one sample, so even the shortest tone gives a clip with something in it.
    const int64_t n = std::max<int64_t>(1, std::llround(tone.seconds * rate));
    std::vector<float> samples(static_cast<size_t>(n));
    // A few milliseconds of fade at each end, so that the tone starts and stops without a click.
    const double fade = std::min(0.005, tone.seconds / 4);
    // Position within the current wave cycle, from 0 up to 1. It is added up sample by sample so
    // that the wave stays continuous while the frequency slides.
    double phase = 0;
    uint64_t noise = 0x9E3779B97F4A7C15ull;  // fixed seed: the same description gives the same sound
    for (int64_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        double f = tone.frequency + (tone.to_frequency - tone.frequency) * (t / tone.seconds);
        double s = 0;
        switch (tone.wave) {
            case ToneWave::Sine:
                s = std::sin(2 * std::numbers::pi * phase);
                break;
            case ToneWave::Square:
                s = phase < 0.5 ? 1 : -1;
                break;
            case ToneWave::Triangle:
                // Runs from 1 at phase 0 down to -1 at phase 0.5 and back up.
                s = 4 * std::fabs(phase - 0.5) - 1;
                break;
            case ToneWave::Saw:
                s = 2 * phase - 1;
                break;
            case ToneWave::Noise:
                // The state must never be zero, or it would stay there. These steps cannot turn a
                // nonzero state into zero.
                noise ^= noise >> 12;
                noise ^= noise << 25;
                noise ^= noise >> 27;
                // The shift leaves 53 bits, which a double holds exactly. Dividing gives 0 up to
                // but not including 1, which is then stretched to start at -1.
                s = double((noise * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 53) * 2 - 1;
                break;
        }
        double env = 1;
        // The smallest of full level, the rising fade and the falling fade applies, so the first
        // sample is silent.
        if (fade > 0) env = std::min({1.0, t / fade, (tone.seconds - t) / fade});
        samples[size_t(i)] = float(s * tone.volume * std::max(0.0, env));
        phase += f / rate;
        // Dropping whole cycles keeps phase in the range the wave formulas expect.
        phase -= std::floor(phase);
    }
    return std::make_shared<AudioClip>(std::move(name), 1, rate, std::move(samples));
}

// ----- WAV -----

std::shared_ptr<AudioClip> AudioClip::from_wav(std::string_view bytes, std::string name,
                                               const std::string& source, std::string* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<AudioClip> {
        if (error) *error = fmt::format("{}: {}", source, what);
        return nullptr;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    // The size is tested first because the comparisons read the first 12 bytes.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");
    bool have_fmt = false;
    uint16_t format = 0, channels = 0, bits = 0, block = 0;
    uint32_t rate = 0;
    const unsigned char* pcm = nullptr;
    size_t pcm_size = 0;
    size_t pos = 12;
    // Walks the chunks, each a 4-byte id, a 4-byte length and a body. Unknown chunks are skipped,
    // and a repeated fmt or data chunk replaces the earlier one. The samples are decoded after the
    // loop, so the order of the two does not matter.
    while (pos + 8 <= size) {
        const unsigned char* id = data + pos;
        size_t len = u32(data + pos + 4);
        size_t body = pos + 8;
        // The loop condition ensures that body is at most size, so this subtraction cannot wrap.
        if (len > size - body) {
            if (std::memcmp(id, "data", 4) == 0)
                return fail(fmt::format("the data chunk says {} bytes but only {} follow (a cut-off file?)",
                                        len, size - body));
            return fail(fmt::format("chunk \"{}\" runs past the end of the file",
                                    std::string(reinterpret_cast<const char*>(id), 4)));
        }
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 16 of the chunk.
            if (len < 16) return fail("the fmt chunk is too short");
            format = u16(data + body);
            channels = u16(data + body + 2);
            rate = u32(data + body + 4);
            block = u16(data + body + 12);
            bits = u16(data + body + 14);
            if (format == 0xFFFE) {
                // The sub-format's first two bytes sit at offsets 24 and 25, so 26 bytes are
                // needed.
                if (len < 26) return fail("the extensible fmt chunk is too short");
                format = u16(data + body + 24);  // the first two bytes of the sub-format
            }
            have_fmt = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            pcm = data + body;
            pcm_size = len;
        }
        // A body of 5 bytes takes up 6. If the last pad byte is absent, pos ends up past size and
        // the loop simply stops.
        pos = body + len + (len & 1);  // chunks are padded to an even size
    }
    if (!have_fmt) return fail("no fmt chunk");
    if (!pcm) return fail("no data chunk");
    if (format != 1 && format != 3)
        return fail(fmt::format("unsupported sample format {} (use 16-bit PCM or 32-bit float)", format));
    if (format == 1 && bits != 16)
        return fail(fmt::format("unsupported {}-bit PCM (use 16-bit PCM or 32-bit float)", bits));
    if (format == 3 && bits != 32)
        return fail(fmt::format("unsupported {}-bit float (use 32-bit float)", bits));
    if (channels != 1 && channels != 2)
        return fail(fmt::format("{} channels (use mono or stereo)", channels));
    if (rate == 0 || rate > 384000) return fail(fmt::format("bad sample rate {}", rate));
    const size_t bytes_per_sample = bits / 8;
    // The decoding loop steps by bytes_per_sample alone, so samples must be packed with no padding
    // inside a frame.
    if (block != channels * bytes_per_sample)
        return fail(
            fmt::format("block size {} does not match {} channels of {} bits", block, channels, bits));
    // Integer division drops a partial frame: 11 bytes of 16-bit stereo give 5 samples, then 2
    // frames, so 4 samples are kept.
    const size_t count = pcm_size / bytes_per_sample / channels * channels;  // whole frames only
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = pcm + i * bytes_per_sample;
        if (format == 1) {
            // Maps -32768 to exactly -1 and 32767 to just under 1.
            samples[i] = float(int16_t(u16(p))) / 32768.0f;
        } else {
            uint32_t raw = u32(p);
            float f;
            // Copies the bit pattern; a conversion would change the value.
            std::memcpy(&f, &raw, 4);
            // Non-finite samples become silence, since a single one would spoil everything mixed
            // with it.
            samples[i] = std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
        }
    }
    return std::make_shared<AudioClip>(std::move(name), channels, int(rate), std::move(samples));
}

// Clamping keeps the channel count at 1 or 2 and the rate at 1 or more, whatever is passed in.
AudioClip::AudioClip(std::string name, int channels, int sample_rate, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(std::clamp(channels, 1, 2)),
      sample_rate_(std::max(1, sample_rate)),
      samples_(std::move(samples)) {}

float AudioClip::sample(int64_t frame, int channel) const {
    // Frames outside the clip read as silence instead of failing.
    if (frame < 0 || frame >= frames()) return 0;
    // A mono clip answers every channel with its only one, which lets mix_voices ask for left and
    // right alike. Samples are interleaved: frame 10, channel 1 of a stereo clip is index 21.
    int c = channels_ == 1 ? 0 : std::clamp(channel, 0, channels_ - 1);
    return samples_[size_t(frame * channels_ + c)];
}

std::shared_ptr<AudioClip> AudioClip::load_asset(const std::filesystem::path& file, AssetStore&,
                                                 std::string* error) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".json") {
        auto doc = read_json_file(file, error);
        if (!doc) return nullptr;
        const Value* tone = doc->find("tone");
        // This general message stands unless from_value replaces it with a more exact one. The
        // tone must be the only key.
        std::string err = "a sound .json file holds {\"tone\": {...}}";
        if (tone && doc->as_object().size() == 1)
            if (auto desc = ToneDescription::from_value(*tone, &err))
                return from_tone(*desc, file.stem().string());
        if (error) *error = fmt::format("{}: {}", file.string(), err);
        return nullptr;
    }
    if (ext != ".wav") {
        if (error)
            *error =
                fmt::format("{}: unsupported sound file (use .wav, or .json with a tone)", file.string());
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = fmt::format("{}: cannot read the file", file.string());
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return from_wav(ss.str(), file.stem().string(), file.string(), error);
}

AudioClipRef read_audio_clip(const Value& v, AssetStore& assets, std::string* error) {
    std::string err;
    // Null means no clip and is not an error, so a null result alone does not tell failure;
    // FieldCodec's read checks the value as well.
    if (v.is_null()) return nullptr;
    if (v.is_string() && v.as_string().rfind("tone:", 0) == 0) {
        // The clip takes the whole description as its name. FieldCodec's write puts out that name,
        // so a text tone can be read back from it.
        if (auto t = ToneDescription::parse(v.as_string(), &err))
            return AudioClip::from_tone(*t, v.as_string());
    } else if (v.is_string()) {
        if (auto clip = assets.get<AudioClip>(v.as_string(), &err)) return clip;
    } else if (v.is_object() && v.find("tone") && v.as_object().size() == 1) {
        if (auto t = ToneDescription::from_value(*v.find("tone"), &err))
            return AudioClip::from_tone(*t, "tone");
    } else {
        err = expected("a sound file path, a \"tone:...\" description or {\"tone\": {...}}", v);
    }
    if (error) *error = err;
    return nullptr;
}

std::string FieldCodec<AudioClipRef>::read(AudioClipRef& out, const Value& v, LoadContext& ctx) {
    std::string err;
    AudioClipRef clip = read_audio_clip(v, ctx.assets(), &err);
    // On failure out keeps its earlier clip; a null value clears it.
    if (!clip && !v.is_null()) return err;
    out = std::move(clip);
    return {};
}

Value FieldCodec<AudioClipRef>::write(const AudioClipRef& v) {
    return v ? Value(v->name()) : Value();
}

}  // namespace si
