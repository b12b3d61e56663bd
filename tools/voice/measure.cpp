// bonko-measure: how a listener meets each clip. One line per file: its length, BS.1770 integrated
// loudness, sample peak and, for mono clips, the median pitch with its 10th and 90th percentile.
// Reads WAV files and Ogg Vorbis files (the latter with the game's own decoder).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/ogg.h"
#include "platform/headless/headless.h"
#include "tools/synth/clip_pcm.h"
#include "tools/synth/dsp.h"
#include "tools/synth/loudness.h"
#include "tools/voice/pitch.h"

namespace {

using bonko::synth::Pcm;

bool Read(const std::string& path, Pcm& pcm, std::string& error) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ogg"))
        return bonko::synth::ReadWav(path, pcm, error);
    bonko::SoundClip clip;
    if (!bonko::DecodeOgg(clip, path)) {
        error = path + " does not decode as Ogg Vorbis";
        return false;
    }
    pcm = bonko::synth::PcmOf(clip);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bonko::synth;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bonko-measure FILE.wav|FILE.ogg...\n");
        return 2;
    }
    bonko::headless::SetMessageBoxEcho(false);
    std::printf("file\tseconds\tlufs\tpeak_dbfs\tpitch_hz\tpitch_p10\tpitch_p90\n");
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        Pcm pcm;
        std::string error;
        if (!Read(argv[i], pcm, error)) {
            std::fprintf(stderr, "bonko-measure: %s\n", error.c_str());
            status = 1;
            continue;
        }
        const double seconds = double(pcm.frames()) / pcm.rate;
        const double lufs = IntegratedLoudness(pcm);
        const float peak = PeakOf(pcm);
        std::printf("%s\t%.3f\t%.2f\t%.2f", argv[i], seconds, lufs > kSilentLufs ? lufs : -99.0,
                    peak > 0 ? 20 * std::log10(peak) : -99.0);
        const PitchFigures p = pcm.channels == 1 ? SummarisePitch(TrackPitch(pcm)) : PitchFigures{};
        if (p.voicedFrames)
            std::printf("\t%.1f\t%.1f\t%.1f\n", p.median, p.low, p.high);
        else
            std::printf("\t-\t-\t-\n");
    }
    return status;
}
