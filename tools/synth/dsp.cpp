// Signal operations of the sound tools; all in single precision with a fixed evaluation order, so
// the same input always gives the same samples.
#include "tools/synth/dsp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bonko::synth {

// Changes the rate, length and level of Pcm clips, whose samples are interleaved: channel c of
// frame f sits at f * channels + c. Resample and ToMono leave their input alone and return a new
// clip, while Trim, RemoveDc, Limit and NormalisePeak rewrite the clip they are given. PeakOf
// serves both NormalisePeak and the last check in Limit, so they agree on what a peak is.
Pcm Resample(const Pcm& in, int rate) {
    if (in.rate == rate) return in;
    Pcm out;
    out.rate = rate;
    out.channels = in.channels;
    const size_t inFrames = in.frames();
    const size_t outFrames = size_t(double(inFrames) * rate / in.rate);
    out.samples.assign(outFrames * size_t(in.channels), 0.0f);
    const double ratio = double(rate) / in.rate;
    // Downsampling lowers the cut-off with the rate, so that content above the new Nyquist does
    // not fold back: 48000 to 24000 gives 0.5 * 0.95 = 0.475, while upsampling stays at 0.95.
    const double cutoff = std::min(1.0, ratio) * 0.95;  // relative to the input's Nyquist
    constexpr int kHalfTaps = 24;
    // A lower cut-off stretches the sinc, so the window widens with it: about 25 input frames each
    // side at 0.95, about 51 at 0.475.
    const double support = kHalfTaps / cutoff;
    constexpr double kPi = 3.14159265358979323846;
    for (size_t o = 0; o < outFrames; ++o) {
        const double centre = double(o) / ratio;
        const long first = long(std::ceil(centre - support)), last = long(std::floor(centre + support));
        for (int c = 0; c < in.channels; ++c) {
            double sum = 0, weights = 0;
            for (long i = first; i <= last; ++i) {
                const double t = (double(i) - centre) * cutoff;
                const double sinc = t == 0 ? 1.0 : std::sin(kPi * t) / (kPi * t);
                const double w = 0.5 + 0.5 * std::cos(kPi * (double(i) - centre) / support);  // Hann
                const double k = sinc * w;
                weights += k;
                // Frames outside the clip count as silence. Their weight is already in `weights`,
                // so the edges are not boosted by a smaller divisor.
                if (i >= 0 && size_t(i) < inFrames)
                    sum += k * in.samples[size_t(i) * size_t(in.channels) + size_t(c)];
            }
            out.samples[o * size_t(in.channels) + size_t(c)] = float(weights != 0 ? sum / weights : 0);
        }
    }
    return out;
}

Pcm ToMono(const Pcm& in) {
    if (in.channels == 1) return in;
    Pcm out;
    out.rate = in.rate;
    out.channels = 1;
    for (size_t f = 0; f < in.frames(); ++f) {
        float sum = 0;
        for (int c = 0; c < in.channels; ++c)
            sum += in.samples[f * size_t(in.channels) + size_t(c)];
        out.samples.push_back(sum / float(in.channels));
    }
    return out;
}

void Trim(Pcm& pcm, float threshold, float padSeconds, float fadeSeconds) {
    const size_t ch = size_t(pcm.channels), frames = pcm.frames();
    auto loud = [&](size_t f) {
        for (size_t c = 0; c < ch; ++c)
            if (std::fabs(pcm.samples[f * ch + c]) >= threshold) return true;
        return false;
    };
    size_t begin = 0, end = frames;
    // With no loud frame, begin runs up to end and the second loop has nothing to do; the padding
    // below then keeps at most padSeconds of the tail.
    while (begin < end && !loud(begin))
        ++begin;
    while (end > begin && !loud(end - 1))
        --end;
    const size_t pad = size_t(padSeconds * float(pcm.rate));
    begin = begin > pad ? begin - pad : 0;
    end = std::min(frames, end + pad);
    pcm.samples =
        std::vector<float>(pcm.samples.begin() + long(begin * ch), pcm.samples.begin() + long(end * ch));
    // At most half the clip, so that the fade in and the fade out never overlap.
    const size_t fade = std::min(pcm.frames() / 2, size_t(fadeSeconds * float(pcm.rate)));
    for (size_t f = 0; f < fade; ++f) {
        const float g = float(f) / float(fade);
        for (size_t c = 0; c < ch; ++c) {
            pcm.samples[f * ch + c] *= g;
            pcm.samples[(pcm.frames() - 1 - f) * ch + c] *= g;
        }
    }
}

void RemoveDc(Pcm& pcm) {
    for (int c = 0; c < pcm.channels; ++c) {
        double sum = 0;
        for (size_t f = 0; f < pcm.frames(); ++f)
            sum += pcm.samples[f * size_t(pcm.channels) + size_t(c)];
        const float mean = pcm.frames() ? float(sum / double(pcm.frames())) : 0.0f;
        for (size_t f = 0; f < pcm.frames(); ++f)
            pcm.samples[f * size_t(pcm.channels) + size_t(c)] -= mean;
    }
}

float PeakOf(const Pcm& pcm) {
    float peak = 0;
    for (float s : pcm.samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

float RmsOf(const Pcm& pcm) {
    double sum = 0;
    for (float s : pcm.samples)
        sum += double(s) * s;
    return pcm.samples.empty() ? 0.0f : float(std::sqrt(sum / double(pcm.samples.size())));
}

void Limit(Pcm& pcm, float gain, float ceiling) {
    // Gain per sample: the wanted gain, lowered wherever the peak within +-2 ms would pass the
    // ceiling; the reduction is released over 40 ms so that it does not flutter.
    const size_t n = pcm.samples.size(), look = size_t(0.002f * float(pcm.rate * pcm.channels));
    std::vector<float> reduce(n);
    for (size_t i = 0; i < n; ++i) {
        float m = 0;
        // The window counts interleaved samples, so it takes in both channels of a stereo clip: 2
        // ms at 44100 Hz is 176 samples, or 88 frames.
        for (size_t j = i > look ? i - look : 0; j < std::min(n, i + look + 1); ++j)
            m = std::max(m, std::fabs(pcm.samples[j]));
        // With gain 2, ceiling 0.5 and a nearby peak of 0.8 this gives 0.625; silence takes the
        // full gain, which also avoids dividing by zero.
        reduce[i] = std::min(gain, m > 0 ? ceiling / m : gain);
    }
    const float release = 1.0f / (0.04f * float(pcm.rate * pcm.channels));
    float g = reduce.empty() ? gain : reduce[0];
    for (size_t i = 0; i < n; ++i) {
        // The gain drops at once but climbs by a small step per sample, and it never exceeds
        // reduce[i], which is what holds the ceiling.
        g = reduce[i] < g ? reduce[i] : std::min(reduce[i], g + release * gain);
        pcm.samples[i] *= g;
    }
    // The release can overshoot by a hair; the ceiling is a promise.
    if (PeakOf(pcm) > ceiling) NormalisePeak(pcm, ceiling);
}

void NormalisePeak(Pcm& pcm, float peak) {
    const float current = PeakOf(pcm);
    if (current <= 0) return;
    const float gain = peak / current;
    for (float& s : pcm.samples)
        s *= gain;
}

}  // namespace bonko::synth
