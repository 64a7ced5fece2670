#pragma once
// The few building blocks the game's sounds are made of: a seeded noise source, filters, envelopes
// and a loop seam. Everything is plain arithmetic on floats in a fixed order, so one seed gives the
// same samples on every run (no clock, no std::random_device, no library distributions whose
// results differ between standard libraries).

#include <cstdint>
#include <vector>

namespace si::soundgen {

using Samples = std::vector<float>;

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();  // [0, 1)
    float bipolar();   // [-1, 1)
    double range(double a, double b) { return a + (b - a) * uniform(); }

private:
    uint64_t state_;
};

// A second-order filter in the usual "cookbook" forms. frequency in Hz, q the resonance.
class Biquad {
public:
    static Biquad low_pass(double rate, double frequency, double q);
    static Biquad high_pass(double rate, double frequency, double q);
    static Biquad band_pass(double rate, double frequency, double q);  // 0 dB at the centre
    // Moves the filter to a new frequency, keeping its state (for sweeps).
    void retune_band_pass(double rate, double frequency, double q);
    void retune_low_pass(double rate, double frequency, double q);
    float process(float x);

private:
    void set(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A sharp start and an exponential fall: 1 at t = attack, e^-1 after another `decay` seconds.
float hit_envelope(double t, double attack, double decay);

int frames_for(double seconds, int rate);
// Scales so that the loudest sample is `peak` (nothing happens to silence).
void normalise(Samples& s, float peak);
// Makes a clip that comes round without a click: the last `overlap` frames are faded into the first
// ones and cut off, so the clip is `overlap` frames shorter than it was.
void close_loop(Samples& s, int overlap);
// Fades the first and last `frames` samples in and out.
void fade_ends(Samples& s, int frames);

}  // namespace si::soundgen
