/*
 * Supplies seeded noise, filters and a decay curve for building a sound sample by sample, plus
 * edits on the finished buffer. The generator and the filters carry state from call to call, so
 * the order of calls shapes the result. The edits work in place, and fading or closing a loop
 * changes levels, so a peak set by normalise holds only if it runs after them.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace si::soundgen {

uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // The top 53 bits fit a double exactly, and dividing by 2^53 keeps the result below 1.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

float Rng::bipolar() {
    return float(uniform() * 2.0 - 1.0);
}

void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

Biquad Biquad::low_pass(double rate, double frequency, double q) {
    Biquad f;
    f.retune_low_pass(rate, frequency, q);
    return f;
}

void Biquad::retune_low_pass(double rate, double frequency, double q) {
    // The cap keeps w below pi, where alpha would fall to zero: at 22050 Hz, any frequency above
    // 9922.5 Hz is treated as 9922.5.
    const double w = 2 * std::numbers::pi * std::min(frequency, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::high_pass(double rate, double frequency, double q) {
    Biquad f;
    const double w = 2 * std::numbers::pi * std::min(frequency, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
    f.set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    return f;
}

Biquad Biquad::band_pass(double rate, double frequency, double q) {
    Biquad f;
    f.retune_band_pass(rate, frequency, q);
    return f;
}

void Biquad::retune_band_pass(double rate, double frequency, double q) {
    const double w = 2 * std::numbers::pi * std::min(frequency, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // Older values must move first, or x1_ and y1_ would be lost before being copied.
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return float(y);
}

float hit_envelope(double t, double attack, double decay) {
    if (t < 0) return 0;
    // With attack 0 this branch is never taken, so nothing divides by zero and t = 0 gives 1.
    if (t < attack) return float(t / attack);
    return float(std::exp(-(t - attack) / decay));
}

int frames_for(double seconds, int rate) {
    return int(std::lround(seconds * rate));
}

void normalise(Samples& s, float peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::abs(v));
    if (top <= 0) return;
    const float k = peak / top;
    for (float& v : s) v *= k;
}

void close_loop(Samples& s, int overlap) {
    // At most half the clip, so the tail is read before the cut and never overwritten by the head.
    overlap = std::clamp(overlap, 0, int(s.size()) / 2);
    if (overlap == 0) return;
    const size_t keep = s.size() - size_t(overlap);
    for (int i = 0; i < overlap; ++i) {
        // Equal power: the two halves are unrelated noise, so their powers add.
        const double x = (i + 0.5) / overlap;
        const float in = float(std::sin(x * std::numbers::pi / 2));
        const float out = float(std::cos(x * std::numbers::pi / 2));
        // With 1000 samples and an overlap of 100, sample 0 becomes almost purely old sample 900,
        // which naturally follows 899, the new last one.
        s[size_t(i)] = s[size_t(i)] * in + s[keep + size_t(i)] * out;
    }
    s.resize(keep);
}

void fade_ends(Samples& s, int frames) {
    frames = std::min(frames, int(s.size()) / 2);
    for (int i = 0; i < frames; ++i) {
        // Starts at 0, so both end samples become silent; 4 frames give 0, 0.25, 0.5, 0.75.
        const float k = float(i) / float(frames);
        s[size_t(i)] *= k;
        s[s.size() - 1 - size_t(i)] *= k;
    }
}

}  // namespace si::soundgen
