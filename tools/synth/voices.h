// The synthesiser's sound sources: oscillators with envelopes, filtered noise, a piano-like tone,
// drums and cymbals. Each renders into a buffer at a start frame, wrapping around the buffer's end
// when asked (so that loops carry their tails to the start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bonko::synth {

// Deterministic noise (xorshift32); every source takes its own seed.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(int32_t(state_)) / 2147483648.0f;
    }

  private:
    uint32_t state_;
};

// A mono render target; `wrap` makes writes past the end continue at the start.
struct Track {
    int rate = 22050;
    bool wrap = false;
    std::vector<float> samples;

    void Add(long frame, float value) {
        const long n = long(samples.size());
        if (wrap) frame = ((frame % n) + n) % n;
        if (frame >= 0 && frame < n) samples[size_t(frame)] += value;
    }
};

enum class Wave { Sine, Triangle, Square, Saw };

struct ToneParams {
    double freq = 440, toFreq = 0;  // toFreq > 0: glide (in pitch) over the duration
    Wave wave = Wave::Sine;
    double attack = 0.005, decay = 0, release = 0.05;  // decay: time constant, 0 = hold
    double gain = 0.5;
    double vibratoDepth = 0, vibratoRate = 5;  // depth in semitones
    double lowpass = 0;                        // Hz, two one-pole stages; 0 = off
};

// A note of `duration` seconds (release comes after it).
void RenderTone(Track& track, double start, double duration, const ToneParams& p);

struct NoiseParams {
    double attack = 0.001, decay = 0.05, gain = 0.5;
    double lowpass = 0, highpass = 0;  // Hz, one-pole each; 0 = off
    uint32_t seed = 1;
};
void RenderNoise(Track& track, double start, double duration, const NoiseParams& p);

// Struck string: decaying harmonics with a little stretch, brighter when louder.
void RenderPiano(Track& track, double start, double duration, double freq, double gain);

// Plucked upright bass: a soft thump and a warm decaying body.
void RenderBass(Track& track, double start, double duration, double freq, double gain);

// Vibraphone-like bar: fundamental and fourth partial with slow tremolo.
void RenderVibes(Track& track, double start, double duration, double freq, double gain);

enum class Drum { Kick, Snare, Ride, HatPedal, Crash };
void RenderDrum(Track& track, double start, Drum drum, double gain, uint32_t seed);

// Equal-tempered frequency of a note name such as "C4", "F#3", "Bb5" (A4 = 440 Hz); 0 if unreadable.
double NoteFrequency(const char* name);

}  // namespace bonko::synth
