/*
 * Builds a complete WAV file in memory, a 44-byte header and then the samples, writing numbers low
 * byte first whatever the host's byte order.
 */
#include "tools/soundgen/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace si::soundgen {

namespace {
void le16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void le32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
}  // namespace

std::string wav_file(const Samples& samples, int sample_rate) {
    const uint32_t data_bytes = uint32_t(samples.size() * 2);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    // Counts everything after this field, so the first 8 of the 44 header bytes are left out.
    le32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    le32(out, 16);
    le16(out, 1);  // PCM
    le16(out, 1);  // mono
    le32(out, uint32_t(sample_rate));
    le32(out, uint32_t(sample_rate) * 2);
    le16(out, 2);
    le16(out, 16);
    out += "data";
    le32(out, data_bytes);
    for (float v : samples) {
        // Clamping first keeps the result within -32767 to 32767, so it fits int16_t.
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        le16(out, uint16_t(int16_t(q)));
    }
    return out;
}

}  // namespace si::soundgen
