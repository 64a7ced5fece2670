/*
 * Adds each voice to a stereo buffer by stepping through its clip in fractional source frames.
 * Sums are not clamped, so loud voices together can pass 1.
 */
#include "engine/audio/audio_backend.h"

#include <algorithm>
#include <cmath>

namespace si {

void mix_voices(const std::vector<AudioVoice>& voices, float* out, int frames, int output_rate) {
    if (!out || frames <= 0 || output_rate <= 0) return;
    for (const AudioVoice& v : voices) {
        if (!v.clip || v.clip->frames() == 0 || v.volume <= 0) continue;
        const AudioClip& c = *v.clip;
        const double length = double(c.frames());
        // Source frames per output frame.
        const double step = double(v.rate) * c.sample_rate() / output_rate;
        double at = v.position * c.sample_rate();
        const float pan = std::isfinite(v.pan) ? std::clamp(v.pan, -1.0f, 1.0f) : 0.0f;
        // At volume 1, pan 0.5 gives 0.5 left and 1 right.
        const float side[2] = {v.volume * std::min(1.0f, 1 - pan), v.volume * std::min(1.0f, 1 + pan)};
        for (int i = 0; i < frames; ++i, at += step) {
            double f = at;
            if (v.loop) {
                f = std::fmod(f, length);
                // fmod keeps the sign, so a position before the start is lifted back into the
                // clip.
                if (f < 0) f += length;
            } else if (f >= length || f < 0) {
                break;
            }
            auto i0 = int64_t(f);
            float frac = float(f - double(i0));
            int64_t i1 = i0 + 1;
            // The last frame blends into the first when looping, otherwise into itself.
            if (i1 >= c.frames()) i1 = v.loop ? 0 : i0;
            for (int ch = 0; ch < 2; ++ch) {
                float a = c.sample(i0, ch), b = c.sample(i1, ch);
                out[2 * i + ch] += (a + (b - a) * frac) * side[ch];
            }
        }
    }
}

}  // namespace si
