// YIN (de Cheveigné and Kawahara, 2002): the cumulative mean normalised difference function, the
// first dip under an absolute threshold, refined by a parabola through its neighbours.
#include "tools/voice/pitch.h"

#include <algorithm>
#include <cmath>

namespace bonko::synth {

// Estimates a voice's pitch frame by frame and condenses the track into a few figures. TrackPitch
// first measures the energy of the frames, since the quietness gate needs the loudest one, then
// looks for the shortest lag at which the signal nearly repeats. SummarisePitch ignores the zeros
// that mark frames without a pitch.
std::vector<float> TrackPitch(const Pcm& pcm, float lowHz, float highHz) {
    std::vector<float> track;
    if (pcm.channels != 1 || pcm.rate <= 0 || lowHz <= 0 || highHz <= lowHz) return track;
    const std::vector<float>& x = pcm.samples;
    const size_t hop = size_t(pcm.rate / 100), window = size_t(pcm.rate * 25 / 1000);
    const size_t tauMin = size_t(float(pcm.rate) / highHz), tauMax = size_t(float(pcm.rate) / lowHz) + 1;
    if (x.size() < window + tauMax) return track;
    const size_t frames = (x.size() - window - tauMax) / hop + 1;

    std::vector<double> energy(frames);
    double loudest = 0;
    for (size_t f = 0; f < frames; ++f) {
        for (size_t j = 0; j < window; ++j)
            energy[f] += double(x[f * hop + j]) * x[f * hop + j];
        loudest = std::max(loudest, energy[f]);
    }
    constexpr double kThreshold = 0.15, kQuietest = 1e-3;  // -30 dB in energy
    std::vector<double> d(tauMax + 2);
    track.assign(frames, 0.0f);
    for (size_t f = 0; f < frames; ++f) {
        // The test for zero matters in an all-silent clip, where the threshold is zero too.
        if (energy[f] <= 0 || energy[f] < kQuietest * loudest) continue;
        const float* s = x.data() + f * hop;
        double running = 0;
        d[0] = 1;
        for (size_t tau = 1; tau <= tauMax + 1; ++tau) {
            double sum = 0;
            for (size_t j = 0; j < window; ++j) {
                const double diff = double(s[j]) - s[j + tau];
                sum += diff * diff;
            }
            running += sum;
            // Dividing by the mean difference so far keeps short lags near 1, so they don't pass
            // for a period.
            d[tau] = running > 0 ? sum * double(tau) / running : 1;
        }
        size_t tau = tauMin < 2 ? 2 : tauMin;
        // Taking the first dip, not the deepest, avoids settling on a multiple of the period, an
        // octave or more too low.
        while (tau < tauMax && d[tau] >= kThreshold)
            ++tau;
        if (tau >= tauMax) continue;
        while (tau + 1 < tauMax && d[tau + 1] < d[tau])
            ++tau;
        const double a = d[tau - 1], b = d[tau], c = d[tau + 1], bend = a - 2 * b + c;
        // With a = 0.2, b = 0.1 and c = 0.12 the shift is 0.33, towards the lower neighbour.
        const double shift = bend > 0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0.0;
        track[f] = float(double(pcm.rate) / (double(tau) + shift));
    }
    return track;
}

PitchFigures SummarisePitch(const std::vector<float>& track) {
    std::vector<float> voiced;
    for (float f : track)
        if (f > 0) voiced.push_back(f);
    PitchFigures out;
    out.voicedFrames = int(voiced.size());
    if (voiced.empty()) return out;
    std::sort(voiced.begin(), voiced.end());
    // Picks the nearest rank and needs sorted values: of 11, 0.1 gives index 1 and 0.9 gives index
    // 9.
    auto at = [&](double q) { return voiced[size_t(q * double(voiced.size() - 1) + 0.5)]; };
    const size_t n = voiced.size();
    out.median = n % 2 ? voiced[n / 2] : 0.5f * (voiced[n / 2 - 1] + voiced[n / 2]);
    out.low = at(0.1);
    out.high = at(0.9);
    return out;
}

// Both pitches must be above zero; 440 against 220 gives 12.
double Semitones(double a, double b) {
    return 12 * std::log2(a / b);
}

}  // namespace bonko::synth
