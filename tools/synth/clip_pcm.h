// A clip decoded by the game's own audio code, as the float samples the sound tools measure.
#pragma once

#include <cstdint>
#include <cstring>

#include "audio/sound_clip.h"
#include "tools/synth/wav.h"

namespace bonko::synth {

inline Pcm PcmOf(const SoundClip& clip) {
    Pcm pcm;
    pcm.rate = int(clip.format.samplesPerSec);
    pcm.channels = clip.format.channels;
    pcm.samples.resize(clip.length / 2);
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        int16_t s;
        std::memcpy(&s, clip.samples + 2 * i, sizeof s);
        pcm.samples[i] = float(s) / 32768.0f;
    }
    return pcm;
}

}  // namespace bonko::synth
