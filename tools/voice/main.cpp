// bonko-voice: turns a speech synthesiser's WAV into a game clip: 22 050 Hz mono 16-bit, without
// the silence around the words, at one perceived loudness for every voice and a fixed peak ceiling.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/synth/dsp.h"
#include "tools/synth/loudness.h"

namespace {

bool Number(const char* text, float low, float high, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == 0 && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bonko::synth;
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: bonko-voice IN.wav OUT.wav [--lufs LOUDNESS] [--peak LEVEL] [--pitch SEMITONES]\n");
        return 2;
    }
    // Peaks at -9 dBFS: three clips that peak at the same moment still fit under full scale. Every
    // voice gets the same integrated loudness, whatever its synthesiser's own level; -24 LUFS is
    // what the peakiest of them reaches under that ceiling with the limiter barely working.
    float peak = 0.35f, lufs = -24, pitch = 0;
    for (int i = 3; i < argc; ++i) {
        const bool known = !std::strcmp(argv[i], "--pitch") || !std::strcmp(argv[i], "--peak") ||
                           !std::strcmp(argv[i], "--lufs");
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, "bonko-voice: unknown argument %s\n", argv[i]);
            return 2;
        }
        const char* name = argv[i];
        const char* value = argv[++i];
        const bool ok = name[2] == 'p' && name[3] == 'i' ? Number(value, -12, 12, pitch)
                        : name[2] == 'p'                 ? Number(value, 0.01f, 1, peak)
                                                         : Number(value, -60, -6, lufs);
        if (!ok) {
            std::fprintf(stderr, "bonko-voice: %s %s is out of range\n", name, value);
            return 2;
        }
    }
    Pcm pcm;
    std::string error;
    if (!ReadWav(argv[1], pcm, error)) {
        std::fprintf(stderr, "bonko-voice: %s\n", error.c_str());
        return 1;
    }
    if (pitch != 0) {
        // Played back faster or slower, like tape: a voice the synthesiser cannot pitch itself
        // (some voices ignore their pitch settings) is made younger or older.
        const int rate = pcm.rate;
        pcm = Resample(ToMono(pcm), int(std::lround(rate / std::pow(2.0, pitch / 12.0))));
        pcm.rate = rate;
    }
    pcm = Resample(ToMono(pcm), 22050);
    RemoveDc(pcm);
    Trim(pcm, 0.02f * PeakOf(pcm), 0.02f, 0.006f);
    if (pcm.samples.empty() || !(IntegratedLoudness(pcm) > kSilentLufs)) {
        std::fprintf(stderr, "bonko-voice: %s is silent\n", argv[1]);
        return 1;
    }
    LevelLoudness(pcm, lufs, peak);
    if (!WriteWav(argv[2], pcm)) {
        std::fprintf(stderr, "bonko-voice: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
