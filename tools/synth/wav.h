// 16-bit PCM WAV files in and out, as float samples (interleaved when stereo).
#pragma once

#include <string>
#include <vector>

namespace bonko::synth {

struct Pcm {
    int rate = 22050;
    int channels = 1;
    std::vector<float> samples;  // interleaved, nominally -1 .. 1

    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// Reads a RIFF WAVE file of 8- or 16-bit integer PCM. False with a reason when it is anything else.
bool ReadWav(const std::string& path, Pcm& out, std::string& error);

// Writes 16-bit PCM; samples beyond -1 .. 1 are clamped (callers normalise first).
bool WriteWav(const std::string& path, const Pcm& pcm);

}  // namespace bonko::synth
