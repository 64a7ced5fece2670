#include "tools/soundgen/sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace si::soundgen {

namespace {

constexpr double kRate = kSampleRate;
constexpr double kTau = 2 * std::numbers::pi;

// Each sound draws from its own stream, so adding a sound never changes the others.
uint64_t stream_seed(uint64_t seed, std::string_view name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : name) h = (h ^ uint8_t(c)) * 1099511628211ull;
    return seed ^ h;
}

double seconds_of(int frame) {
    return frame / kRate;
}

// A damped sine partial: frequency Hz, fall time seconds, level.
struct Partial {
    double frequency, decay, level;
};

float partials_at(const std::vector<Partial>& ps, double t) {
    float v = 0;
    for (const Partial& p : ps)
        v += float(p.level * std::sin(kTau * p.frequency * t) * std::exp(-t / p.decay));
    return v;
}

// ----- ambience -----

// Surf on a beach: a low rumble that swells with each wave and a hiss as it breaks and runs out.
Samples sea_waves(Rng& rng) {
    const double loop = 6.0, wave_period = 3.0;
    const int overlap = frames_for(0.5, kSampleRate);
    Samples s(size_t(frames_for(loop, kSampleRate) + overlap));
    Biquad rumble = Biquad::low_pass(kRate, 400, 0.7);
    Biquad hiss = Biquad::band_pass(kRate, 2200, 0.6);
    const double wash_delay = rng.range(0.3, 0.6);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        const double swell = 0.5 - 0.5 * std::cos(kTau * t / wave_period);
        const double crest = std::pow(0.5 - 0.5 * std::cos(kTau * (t - wash_delay) / wave_period), 4);
        if (i % 32 == 0) rumble.retune_low_pass(kRate, 250 + 550 * swell, 0.7);
        const float low = rumble.process(rng.bipolar()) * float(0.35 + 0.65 * swell);
        const float high = hiss.process(rng.bipolar()) * float(0.08 + 0.5 * crest);
        s[i] = low + high;
    }
    close_loop(s, overlap);
    normalise(s, 0.6f);
    return s;
}

// Wind over the island: a band of noise whose pitch and strength wander in slow gusts.
Samples wind(Rng& rng) {
    const double loop = 6.0;
    const int overlap = frames_for(0.5, kSampleRate);
    Samples s(size_t(frames_for(loop, kSampleRate) + overlap));
    Biquad band = Biquad::band_pass(kRate, 500, 2.5);
    Biquad low = Biquad::low_pass(kRate, 180, 0.7);
    // Gusts repeat with the loop: their periods divide it.
    const double p1 = rng.range(0, kTau), p2 = rng.range(0, kTau);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        const double gust =
            0.5 + 0.3 * std::sin(kTau * t / loop + p1) + 0.2 * std::sin(kTau * 3 * t / loop + p2);
        if (i % 32 == 0) band.retune_band_pass(kRate, 300 + 700 * gust, 2.5);
        s[i] = band.process(rng.bipolar()) * float(0.2 + 0.8 * gust) + low.process(rng.bipolar()) * 0.25f;
    }
    close_loop(s, overlap);
    normalise(s, 0.5f);
    return s;
}

// ----- footsteps -----

// Dry sand giving under a foot: a soft thud and a spray of tiny grains.
Samples footstep_sand(Rng& rng) {
    Samples s(size_t(frames_for(0.32, kSampleRate)));
    Biquad thud = Biquad::low_pass(kRate, 160, 0.8);
    Biquad grains = Biquad::band_pass(kRate, rng.range(1400, 1900), 0.9);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        const float body = thud.process(rng.bipolar()) * hit_envelope(t, 0.006, 0.045) * 2.5f;
        // Grains come thick at first and thin out as the foot settles.
        const double density = 0.35 * std::exp(-t / 0.08);
        const float grain = rng.uniform() < density ? rng.bipolar() : 0.0f;
        s[i] = body + grains.process(grain) * hit_envelope(t, 0.01, 0.09) * 1.6f;
    }
    fade_ends(s, 32);
    normalise(s, 0.8f);
    return s;
}

// A step into grass: blades brushing (a bright rustle in bursts) over a dull thump.
Samples footstep_grass(Rng& rng) {
    Samples s(size_t(frames_for(0.3, kSampleRate)));
    Biquad rustle = Biquad::band_pass(kRate, rng.range(3500, 4500), 0.7);
    Biquad air = Biquad::high_pass(kRate, 1800, 0.7);
    Biquad thump = Biquad::low_pass(kRate, 120, 0.8);
    double flutter = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        if (i % 220 == 0) flutter = rng.range(0.3, 1.0);  // blades touch one after another
        const float brush = rustle.process(air.process(rng.bipolar())) * float(flutter);
        const float body = thump.process(rng.bipolar()) * hit_envelope(t, 0.008, 0.03);
        s[i] = brush * hit_envelope(t, 0.018, 0.075) * 2.0f + body * 1.2f;
    }
    fade_ends(s, 32);
    normalise(s, 0.7f);
    return s;
}

// A heel on planks: the boards' low hollow modes ringing briefly after a hard knock.
Samples footstep_wood(Rng& rng) {
    Samples s(size_t(frames_for(0.3, kSampleRate)));
    const double tune = rng.range(0.94, 1.06);
    const std::vector<Partial> boards = {{95 * tune, 0.06, 1.0},
                                         {212 * tune, 0.045, 0.7},
                                         {537 * tune, 0.025, 0.4},
                                         {1130 * tune, 0.012, 0.25}};
    Biquad knock = Biquad::high_pass(kRate, 2500, 0.7);
    Biquad hollow = Biquad::band_pass(kRate, 310 * tune, 4);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        const float click = knock.process(rng.bipolar()) * hit_envelope(t, 0.0005, 0.003);
        const float box = hollow.process(rng.bipolar()) * hit_envelope(t, 0.002, 0.05) * 3.0f;
        s[i] = partials_at(boards, t) * hit_envelope(t, 0.002, 1e9) + click * 0.8f + box;
    }
    fade_ends(s, 32);
    normalise(s, 0.85f);
    return s;
}

// ----- interface and puzzles -----

// A soft wooden tock for menu buttons.
Samples ui_click(Rng& rng) {
    Samples s(size_t(frames_for(0.07, kSampleRate)));
    const double pitch = rng.range(0.97, 1.03);
    const std::vector<Partial> tock = {{880 * pitch, 0.018, 1.0}, {2640 * pitch, 0.006, 0.35}};
    Biquad edge = Biquad::high_pass(kRate, 3000, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        s[i] = partials_at(tock, t) * hit_envelope(t, 0.0008, 1e9) +
               edge.process(rng.bipolar()) * hit_envelope(t, 0.0002, 0.0015) * 0.5f;
    }
    fade_ends(s, 16);
    normalise(s, 0.7f);
    return s;
}

// A pin of a lock dropping into place: a bright metallic tick and a smaller one as it seats.
Samples lock_click(Rng& rng) {
    Samples s(size_t(frames_for(0.14, kSampleRate)));
    const std::vector<Partial> metal = {{rng.range(2300, 2400), 0.025, 1.0},
                                        {rng.range(3650, 3750), 0.018, 0.7},
                                        {rng.range(5150, 5250), 0.012, 0.5},
                                        {6900, 0.008, 0.3}};
    const double second = rng.range(0.035, 0.05);
    Biquad tick = Biquad::high_pass(kRate, 3000, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        float v = partials_at(metal, t) * hit_envelope(t, 0.0005, 1e9);
        if (t >= second) v += partials_at(metal, t - second) * hit_envelope(t - second, 0.0005, 1e9) * 0.35f;
        v += tick.process(rng.bipolar()) *
             (hit_envelope(t, 0.0003, 0.002) + 0.4f * hit_envelope(t - second, 0.0003, 0.002));
        s[i] = v;
    }
    fade_ends(s, 16);
    normalise(s, 0.75f);
    return s;
}

// Cutters closing on a wire: the blades' short hiss, then the snap of the cut with a ringing edge.
Samples wire_snip(Rng& rng) {
    Samples s(size_t(frames_for(0.22, kSampleRate)));
    const double cut = rng.range(0.055, 0.07);
    Biquad slide = Biquad::band_pass(kRate, 5000, 2);
    Biquad snap = Biquad::high_pass(kRate, 2000, 0.7);
    const std::vector<Partial> ring = {{4200, 0.03, 0.6}, {6300, 0.02, 0.4}, {700, 0.01, 0.5}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        const double closing = t < cut ? std::sin(std::numbers::pi * t / cut) : 0;
        float v = slide.process(rng.bipolar()) * float(closing) * 0.5f;
        v += snap.process(rng.bipolar()) * hit_envelope(t - cut, 0.0003, 0.004) * 1.5f;
        if (t >= cut) v += partials_at(ring, t - cut);
        s[i] = v;
    }
    fade_ends(s, 16);
    normalise(s, 0.8f);
    return s;
}

// ----- voice -----

// A guard's alarm shout, "Oye!": a buzzing voice through three formant filters that glide from an
// "o" to an "e", its pitch jumping up as he calls and falling at the end, a breath at the start.
Samples alarm_shout(Rng& rng) {
    const double length = 0.75;
    Samples s(size_t(frames_for(length, kSampleRate)));
    const double base = rng.range(150, 175);
    struct Formant {
        double from, to, bandwidth, level;
    };
    const std::array<Formant, 3> formants = {
        {{520, 430, 90, 1.0}, {880, 1900, 110, 0.7}, {2450, 2650, 160, 0.35}}};
    std::array<Biquad, 3> filters;
    Biquad breath = Biquad::band_pass(kRate, 1600, 1.2);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = seconds_of(int(i));
        // Pitch: up to the call, held, falling away.
        double f0 = base * (t < 0.12   ? 1.0 + 0.55 * t / 0.12
                            : t < 0.45 ? 1.55
                                       : 1.55 - 0.5 * (t - 0.45) / 0.3);
        f0 *= 1.0 + 0.015 * std::sin(kTau * 5.5 * t) + 0.01 * rng.bipolar();
        phase += f0 / kRate;
        phase -= std::floor(phase);
        const float buzz = float(2 * phase - 1);
        // The vowel turns from "o" to "e" between 0.22 and 0.4 s.
        const double turn = std::clamp((t - 0.22) / 0.18, 0.0, 1.0);
        float voice = 0;
        for (size_t k = 0; k < formants.size(); ++k) {
            const Formant& f = formants[k];
            const double centre = f.from + (f.to - f.from) * turn;
            if (i % 16 == 0) filters[k].retune_band_pass(kRate, centre, centre / f.bandwidth);
            voice += filters[k].process(buzz) * float(f.level);
        }
        const double loudness = std::clamp(t / 0.04, 0.0, 1.0) * std::clamp((length - t) / 0.18, 0.0, 1.0);
        const float air = breath.process(rng.bipolar()) * hit_envelope(t, 0.01, 0.05) * 0.6f;
        // Shouting drives the voice hard: a soft clip gives it its edge.
        s[i] = float(std::tanh(3.0 * voice * loudness)) + air;
    }
    fade_ends(s, 64);
    normalise(s, 0.9f);
    return s;
}

// ----- music -----

// A quiet 8 s loop for the menu at dusk: a pad through A minor, F, G and E minor, a plucked bass and
// a sparse pentatonic melody drawn from the seed. Notes that ring past the end come round to the
// start, so the loop has no seam.
Samples menu_music(Rng& rng) {
    const double beat = 0.5;  // 120 beats a minute, four bars of four
    const int length = frames_for(16 * beat, kSampleRate);
    Samples s(size_t(length), 0.0f);
    auto midi = [](int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); };
    auto add_note = [&](double start, double seconds, auto&& voice) {
        const int first = frames_for(start, kSampleRate), count = frames_for(seconds, kSampleRate);
        for (int i = 0; i < count; ++i) s[size_t((first + i) % length)] += voice(seconds_of(i));
    };
    // Chords as MIDI notes: A minor, F, G, E minor, each a bar long.
    const std::array<std::array<int, 3>, 4> chords = {
        {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}}};
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const double start = double(bar) * 4 * beat;
        for (int note : chords[bar]) {
            const double f = midi(note), detune = rng.range(0.996, 1.004);
            Biquad warm = Biquad::low_pass(kRate, 900, 0.7);
            add_note(start, 4 * beat + 1.0, [=](double t) mutable {
                const double shape = std::min(t / 0.6, 1.0) * std::exp(-std::max(0.0, t - 4 * beat) / 0.35);
                // Two slightly detuned triangles beat slowly against each other.
                auto tri = [](double x) { return 4 * std::abs(x - std::floor(x + 0.5)) - 1; };
                const double v = tri(f * t) + tri(f * detune * t);
                return warm.process(float(v * 0.08 * shape));
            });
        }
        const double root = midi(chords[bar][0] - 12);
        for (double at : {0.0, 2 * beat, 3.5 * beat})
            add_note(start + at, 0.9, [=](double t) {
                return float(0.25 * std::sin(kTau * root * t) * hit_envelope(t, 0.005, 0.3));
            });
    }
    // The melody: on each half beat a note of the A minor pentatonic or a rest, favouring chord tones.
    const std::array<int, 5> scale = {69, 72, 74, 76, 79};
    for (int step = 0; step < 32; ++step) {
        if (rng.uniform() < 0.45) continue;
        const auto& chord = chords[size_t(step / 8)];
        int note = scale[size_t(rng.next() % scale.size())];
        if (rng.uniform() < 0.5) note = chord[size_t(rng.next() % chord.size())] + 12;
        const double f = midi(note);
        add_note(step * beat / 2, 0.8, [=](double t) {
            const double v = std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t) * std::exp(-t / 0.08);
            return float(0.12 * v * hit_envelope(t, 0.004, 0.22));
        });
    }
    normalise(s, 0.7f);
    return s;
}

struct Recipe {
    SoundInfo info;
    Samples (*make)(Rng&);
};

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> all = {
        {{"sea_waves", "surf on the beach, a 6 s loop", true}, &sea_waves},
        {{"wind", "wind over the island, a 6 s loop", true}, &wind},
        {{"footstep_sand", "a step on sand", false}, &footstep_sand},
        {{"footstep_grass", "a step in grass", false}, &footstep_grass},
        {{"footstep_wood", "a step on planks", false}, &footstep_wood},
        {{"ui_click", "a menu button", false}, &ui_click},
        {{"lock_click", "a lock's pin setting", false}, &lock_click},
        {{"wire_snip", "cutters snipping a wire", false}, &wire_snip},
        {{"alarm_shout", "a guard shouting the alarm", false}, &alarm_shout},
        {{"menu_music", "the menu's music, an 8 s loop", true}, &menu_music},
    };
    return all;
}

}  // namespace

const std::vector<SoundInfo>& sound_list() {
    static const std::vector<SoundInfo> list = [] {
        std::vector<SoundInfo> l;
        for (const Recipe& r : recipes()) l.push_back(r.info);
        return l;
    }();
    return list;
}

Samples make_sound(std::string_view name, uint64_t seed) {
    for (const Recipe& r : recipes()) {
        if (r.info.name != name) continue;
        Rng rng(stream_seed(seed, name));
        return r.make(rng);
    }
    return {};
}

}  // namespace si::soundgen
