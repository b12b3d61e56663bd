// SoundClip: 16-bit PCM held in memory, and playing it as an effect on the voice pool.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/wave_out.h"

namespace bonko {

using platform::AudioFormat;
using platform::WaveHeader;

class VoicePool;

// Frees a sample buffer that came from calloc (decoded PCM is zero-filled for free that way).
struct FreeSamples {
    void operator()(uint8_t* p) const { std::free(p); }
};
using SampleBuffer = std::unique_ptr<uint8_t[], FreeSamples>;

struct SoundClip {
    SoundClip() = default;
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    AudioFormat format;
    platform::WaveOutHandle stream = nullptr;  // only a WavePlayer opens one
    SampleBuffer ownedSamples;
    std::atomic<bool> playing{false};  // also written by the music's feeder at the end of a play
    bool paused = false;
    bool loaded = false;
    const uint8_t* samples = nullptr;
    uint32_t length = 0;  // bytes of PCM
    int32_t voice = -1;   // the voice that last received the clip

    // Queues the whole clip as one block on the first free voice; false when the pool is
    // missing, the clip is not loaded, every voice is busy, or the platform refuses the block.
    bool PlayEffect(VoicePool* pool, bool loop);

    // Frees the PCM and forgets it.
    void ReleaseSamples();
};

}  // namespace bonko
