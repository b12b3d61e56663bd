// The few signal operations the sound tools share: resampling, mixing to mono, trimming, levels.
#pragma once

#include "tools/synth/wav.h"

namespace bonko::synth {

// Windowed-sinc resampling to `rate` (a low-pass at the lower of the two Nyquist frequencies).
Pcm Resample(const Pcm& in, int rate);

// Averages the channels.
Pcm ToMono(const Pcm& in);

// Cuts leading and trailing frames quieter than `threshold` (absolute), keeping `padSeconds` of
// the quiet part on each side, and fades the new edges in and out over `fadeSeconds`.
void Trim(Pcm& pcm, float threshold, float padSeconds, float fadeSeconds);

// Removes a constant offset (some synthesisers leave one).
void RemoveDc(Pcm& pcm);

// Scales so that the largest absolute sample is exactly `peak` (silence stays silence).
void NormalisePeak(Pcm& pcm, float peak);

// Multiplies by `gain`, with a look-ahead limiter that keeps every sample within `ceiling`.
void Limit(Pcm& pcm, float gain, float ceiling);

float PeakOf(const Pcm& pcm);
float RmsOf(const Pcm& pcm);

}  // namespace bonko::synth
