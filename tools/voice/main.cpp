// bonko-voice: turns a speech synthesiser's WAV into a game clip: 22 050 Hz mono 16-bit, without
// the silence around the words, at one loudness for every voice and a fixed peak ceiling.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/synth/dsp.h"

int main(int argc, char** argv) {
    using namespace bonko::sound;
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: bonko-voice IN.wav OUT.wav [--rms LEVEL] [--peak LEVEL] [--pitch SEMITONES]\n");
        return 2;
    }
    // Peaks at -9 dBFS: three clips that peak at the same moment still fit under full scale. All
    // voices get the same loudness, whatever their synthesiser's own level.
    float peak = 0.35f, rms = 0.08f, pitch = 0;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--pitch") && i + 1 < argc) {
            pitch = float(std::atof(argv[++i]));
            if (pitch < -12 || pitch > 12) return 2;
            continue;
        }
        if ((!std::strcmp(argv[i], "--peak") || !std::strcmp(argv[i], "--rms")) && i + 1 < argc) {
            float& level = argv[i][2] == 'p' ? peak : rms;
            level = float(std::atof(argv[++i]));
            if (level <= 0 || level > 1) return 2;
        } else {
            std::fprintf(stderr, "bonko-voice: unknown argument %s\n", argv[i]);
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
    if (pcm.samples.empty()) {
        std::fprintf(stderr, "bonko-voice: %s is silent\n", argv[1]);
        return 1;
    }
    Level(pcm, rms, peak);
    if (!WriteWav(argv[2], pcm)) {
        std::fprintf(stderr, "bonko-voice: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
