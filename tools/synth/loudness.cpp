// BS.1770 loudness through libebur128, and the levelling loop built on it.
#include "tools/synth/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tools/synth/dsp.h"

namespace bonko::synth {

double SegmentLoudness(const Pcm& pcm, size_t first, size_t last) {
    last = std::min(last, pcm.frames());
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0 || first >= last) return -HUGE_VAL;
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(unsigned(pcm.channels), unsigned(pcm.rate), EBUR128_MODE_I),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!state) return -HUGE_VAL;
    const size_t ch = size_t(pcm.channels);
    if (ebur128_add_frames_float(state.get(), pcm.samples.data() + first * ch, last - first) !=
        EBUR128_SUCCESS)
        return -HUGE_VAL;
    // Short clips: the rest of one 400 ms block is silence.
    const size_t block = size_t(pcm.rate) * 4 / 10;
    if (last - first < block) {
        const std::vector<float> silence((block - (last - first)) * ch, 0.0f);
        ebur128_add_frames_float(state.get(), silence.data(), block - (last - first));
    }
    double lufs = -HUGE_VAL;
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS) return -HUGE_VAL;
    return lufs;
}

double IntegratedLoudness(const Pcm& pcm) {
    return SegmentLoudness(pcm, 0, pcm.frames());
}

double LevelLoudness(Pcm& pcm, double lufs, float ceiling) {
    const double start = IntegratedLoudness(pcm);
    if (!(start > kSilentLufs)) return start;
    const Pcm original = pcm;
    double gain = std::pow(10.0, (lufs - start) / 20), reached = start;
    // Limiting lowers the loudness a little below what the gain alone would give; a few rounds of
    // raising the gain by the shortfall converge, unless the ceiling is already holding the whole clip.
    for (int round = 0; round < 8; ++round) {
        pcm = original;
        Limit(pcm, float(gain), ceiling);
        const double previous = reached;
        reached = IntegratedLoudness(pcm);
        if (std::fabs(reached - lufs) < 0.05 || (round > 0 && reached - previous < 0.01)) break;
        gain *= std::pow(10.0, (lufs - reached) / 20);
    }
    return reached;
}

}  // namespace bonko::synth
