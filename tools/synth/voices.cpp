// Sound sources of the synthesiser. Phases are accumulated in double precision and every source
// draws from its own seeded noise, so renders are exactly repeatable.
#include "tools/synth/voices.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace bonko::synth {
namespace {

// Turns notes and drum hits into samples mixed into a Track. Each Render function converts the
// start time to a frame, then computes one sample per frame from t, the seconds since that start:
// phases advance by frequency over rate, an envelope shapes the result, and Track::Add sums it
// onto what is already there. Phases, filters and noise live inside the call, so sounds meet only
// as sums in the Track. NoteFrequency turns note names into frequencies and touches no Track.
constexpr double kTwoPi = 6.28318530717958647692;

// Only the fractional part of the phase counts, so callers let it grow without wrapping it. The
// triangle rises from -1 at f = 0 through 0 at 0.25 to 1 at 0.5, then falls back.
double Oscillator(Wave wave, double phase) {  // phase in cycles
    const double f = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * f);
        case Wave::Triangle:
            return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
        case Wave::Square:
            return f < 0.5 ? 1 : -1;
        case Wave::Saw:
            return 2 * f - 1;
    }
    return 0;
}

// Low moves y towards the input by the fraction a, so an instance carries history and must serve a
// single signal. With a left at 1 the input passes unchanged; 1200 Hz at a rate of 22050 gives
// about 0.29. Subtracting Low(x) from x leaves the highs, which is how the callers build a
// high-pass.
struct OnePole {
    double a = 1, y = 0;
    void SetLowpass(double cutoff, int rate) { a = 1 - std::exp(-kTwoPi * cutoff / rate); }
    double Low(double x) { return y += a * (x - y); }
};

}  // namespace

void RenderTone(Track& track, double start, double duration, const ToneParams& p) {
    const int rate = track.rate;
    const long first = long(std::lround(start * rate));
    const long total = long((duration + p.release) * rate);
    OnePole lp1, lp2;
    if (p.lowpass > 0) lp1.SetLowpass(p.lowpass, rate), lp2.SetLowpass(p.lowpass, rate);
    double phase = 0;
    for (long i = 0; i < total; ++i) {
        const double t = double(i) / rate;
        double freq = p.freq;
        // Gliding by ratio moves the pitch evenly: from 440 to 880 Hz the midpoint is 622 Hz, not
        // 660. The min holds the target pitch through the release.
        if (p.toFreq > 0) freq = p.freq * std::pow(p.toFreq / p.freq, std::min(1.0, t / duration));
        if (p.vibratoDepth > 0)
            freq *= std::pow(
                2.0, p.vibratoDepth / 12 * std::sin(kTwoPi * p.vibratoRate * t) * std::min(1.0, t / 0.15));
        // Summing increments keeps the wave continuous while freq changes; sampling at freq * t
        // instead would make the phase jump with each change.
        phase += freq / rate;
        double env = p.attack > 0 ? std::min(1.0, t / p.attack) : 1.0;
        if (p.decay > 0) env *= std::exp(-t / p.decay);
        // The release multiplies whatever level the decay has left. With a release of 0.05 it has
        // halved that level 25 ms after the duration ends.
        if (t > duration) env *= std::max(0.0, 1 - (t - duration) / p.release);
        double v = Oscillator(p.wave, phase);
        if (p.lowpass > 0) v = lp2.Low(lp1.Low(v));
        track.Add(first + i, float(v * env * p.gain));
    }
}

void RenderNoise(Track& track, double start, double duration, const NoiseParams& p) {
    const int rate = track.rate;
    const long first = long(std::lround(start * rate));
    const long total = long(duration * rate);
    Noise noise(p.seed);
    OnePole lp, hp;
    if (p.lowpass > 0) lp.SetLowpass(p.lowpass, rate);
    if (p.highpass > 0) hp.SetLowpass(p.highpass, rate);
    for (long i = 0; i < total; ++i) {
        const double t = double(i) / rate;
        double v = noise.Next();
        if (p.lowpass > 0) v = lp.Low(v);
        if (p.highpass > 0) v -= hp.Low(v);
        double env = p.attack > 0 ? std::min(1.0, t / p.attack) : 1.0;
        if (p.decay > 0) env *= std::exp(-t / p.decay);
        // (duration - t) * rate is the number of frames left, so the last 32 ramp down; 16 left
        // gives 0.5. Noise has no release, so this fade lies inside the duration.
        env *= std::min(1.0, (duration - t) * rate / 32.0);  // no click at the cut
        track.Add(first + i, float(v * env * p.gain));
    }
}

void RenderPiano(Track& track, double start, double duration, double freq, double gain) {
    const int rate = track.rate;
    const long first = long(std::lround(start * rate));
    const double release = 0.12;
    const long total = long((duration + release) * rate);
    constexpr int kPartials = 9;
    double phase[kPartials] = {};
    for (long i = 0; i < total; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (int n = 1; n <= kPartials; ++n) {
            // The square root sharpens higher partials, as a stiff string does: the ninth lies
            // about 1.6% above nine times freq.
            const double f = freq * n * std::sqrt(1 + 0.0004 * n * n);
            // A partial above half the rate would fold back as a false lower tone. Partials rise
            // with n, so once one passes the limit (9922.5 Hz at 22050) the rest do too.
            if (f > rate * 0.45) break;
            phase[n - 1] += f / rate;
            // Higher partials start weaker and die sooner, at 1.45 per second for n = 1 against
            // 5.85 for n = 9, so the note darkens as it rings.
            const double amp = std::pow(double(n), -1.3) * std::exp(-t * (0.9 + 0.55 * n));
            v += amp * std::sin(kTwoPi * phase[n - 1]);
        }
        double env = std::min(1.0, t / 0.003);
        if (t > duration) env *= std::max(0.0, 1 - (t - duration) / release);
        track.Add(first + i, float(v * env * gain));
    }
}

void RenderBass(Track& track, double start, double duration, double freq, double gain) {
    const int rate = track.rate;
    const long first = long(std::lround(start * rate));
    const double release = 0.06;
    const long total = long((duration + release) * rate);
    double phase = 0;
    for (long i = 0; i < total; ++i) {
        const double t = double(i) / rate;
        phase += freq / rate;
        // The second and third harmonics fade on their own, leaving nearly a pure sine after the
        // pluck.
        const double body = std::sin(kTwoPi * phase) +
                            0.45 * std::sin(2 * kTwoPi * phase) * std::exp(-t * 6) +
                            0.2 * std::sin(3 * kTwoPi * phase) * std::exp(-t * 12);
        // Sounds an octave below the note and is down to about 5% after 50 ms, so it colours only
        // the onset.
        const double thump = std::sin(kTwoPi * phase * 0.5) * std::exp(-t * 60) * 0.6;
        double env = std::min(1.0, t / 0.006) * (0.55 + 0.45 * std::exp(-t * 4));
        if (t > duration) env *= std::max(0.0, 1 - (t - duration) / release);
        track.Add(first + i, float((body + thump) * env * gain));
    }
}

void RenderVibes(Track& track, double start, double duration, double freq, double gain) {
    const int rate = track.rate;
    const long first = long(std::lround(start * rate));
    const double release = 0.35;
    const long total = long((duration + release) * rate);
    double p1 = 0, p4 = 0;
    for (long i = 0; i < total; ++i) {
        const double t = double(i) / rate;
        p1 += freq / rate;
        p4 += 4 * freq / rate;
        // Swings the level between 0.82 and 1, so the tremolo only ever lowers it and cannot add
        // to the peak.
        const double tremolo = 1 - 0.18 * (0.5 + 0.5 * std::sin(kTwoPi * 5.5 * t));
        const double v =
            std::sin(kTwoPi * p1) * std::exp(-t * 1.6) + 0.25 * std::sin(kTwoPi * p4) * std::exp(-t * 9);
        double env = std::min(1.0, t / 0.002) * tremolo;
        if (t > duration) env *= std::max(0.0, 1 - (t - duration) / release);
        track.Add(first + i, float(v * env * gain));
    }
}

void RenderDrum(Track& track, double start, Drum drum, double gain, uint32_t seed) {
    const int rate = track.rate;
    const long first = long(std::lround(start * rate));
    Noise noise(seed);
    OnePole lp, hp;
    switch (drum) {
        case Drum::Kick: {
            double phase = 0;
            for (long i = 0; i < long(0.25 * rate); ++i) {
                const double t = double(i) / rate;
                // The pitch drops from 108 Hz towards 48 Hz, passing 70 Hz after a thirtieth of a
                // second. Accumulating the phase keeps this sweep smooth.
                phase += (48 + 60 * std::exp(-t * 30)) / rate;
                track.Add(first + i, float(std::sin(kTwoPi * phase) * std::exp(-t * 14) * gain));
            }
            break;
        }
        case Drum::Snare: {
            hp.SetLowpass(1200, rate);
            lp.SetLowpass(7000, rate);
            double phase = 0;
            for (long i = 0; i < long(0.2 * rate); ++i) {
                const double t = double(i) / rate;
                phase += 190.0 / rate;
                double n = noise.Next();
                // High-pass first, then low-pass: the noise keeps roughly the band from 1200 to
                // 7000 Hz.
                n = lp.Low(n - hp.Low(n));
                const double v = n * std::exp(-t * 22) + 0.4 * std::sin(kTwoPi * phase) * std::exp(-t * 35);
                track.Add(first + i, float(v * gain));
            }
            break;
        }
        case Drum::Ride:
        case Drum::HatPedal:
        case Drum::Crash: {
            // Metallic partials (detuned squares) plus high noise.
            const double ratios[6] = {1.0, 1.342, 1.729, 2.053, 2.571, 3.109};
            double phase[6] = {};
            const double base = drum == Drum::Ride ? 410 : 540;
            const double length = drum == Drum::Ride ? 0.9 : drum == Drum::Crash ? 1.6 : 0.07;
            const double decay = drum == Drum::Ride ? 3.2 : drum == Drum::Crash ? 1.8 : 55;
            hp.SetLowpass(drum == Drum::HatPedal ? 7000 : 5000, rate);
            OnePole tone;
            tone.SetLowpass(3000, rate);
            for (long i = 0; i < long(length * rate); ++i) {
                const double t = double(i) / rate;
                double metal = 0;
                for (int k = 0; k < 6; ++k) {
                    // The ratios are not whole multiples of each other, so the squares never
                    // settle into one clear pitch. The lowest runs at 1107 Hz for the ride and
                    // 1458 Hz for the other two.
                    phase[k] += base * ratios[k] * 2.7 / rate;
                    metal += phase[k] - std::floor(phase[k]) < 0.5 ? 1 : -1;
                }
                double x = metal / 6 * 0.6 + noise.Next() * 0.7;
                x -= hp.Low(x);
                const double ping =
                    drum == Drum::Ride ? 0.25 * std::sin(kTwoPi * 5200 * t) * std::exp(-t * 18) : 0;
                // The last factor fades the final 25 ms. Without it the ride and the crash would
                // be cut off while still at about 6% of their level.
                const double env =
                    std::min(1.0, t / 0.0008) * std::exp(-t * decay) * std::min(1.0, (length - t) * 40);
                track.Add(first + i, float((x + ping) * env * gain));
            }
            break;
        }
    }
}

double NoteFrequency(const char* name) {
    static const int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    // Also turns away an empty name, before the code below reads past its terminator.
    if (letter < 'A' || letter > 'G') return 0;
    int semitone = kOffsets[letter - 'A'];
    const char* p = name + 1;
    while (*p == '#' || *p == 'b')
        semitone += *p++ == '#' ? 1 : -1;
    if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '-') return 0;
    const int octave = std::atoi(p);
    // Counts semitones so that C4 is 60 and A4 is 69. Accidentals shift the count without touching
    // the octave number, so "Cb4" gives 59, the same as "B3".
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace bonko::synth
