// Pitch of a voice clip: a YIN tracker every 10 ms, and the figures that tell two speakers apart.
#pragma once

#include <vector>

#include "tools/synth/wav.h"

namespace bonko::synth {

// Fundamental frequency in Hz of every 10 ms frame of a mono clip, searched between `lowHz` and
// `highHz`; 0 where the frame is unvoiced or more than 30 dB under the clip's loudest frame.
std::vector<float> TrackPitch(const Pcm& pcm, float lowHz = 40, float highHz = 500);

struct PitchFigures {
    int voicedFrames = 0;
    float median = 0, low = 0, high = 0;  // Hz: median, 10th and 90th percentile of the voiced frames
};
PitchFigures SummarisePitch(const std::vector<float>& track);

// Distance of two pitches in semitones (positive when `a` is higher).
double Semitones(double a, double b);

}  // namespace bonko::synth
