// The part of a wave-out backend that does not depend on the output: streams, their block
// queues, the rules of every operation, completion delivery, and the volume-scaled mix.
// Each backend derives from WaveOutCore, adds its own per-stream state and pulls the blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/wave_out.h"

namespace bonko::platform {

// One open stream. Backends derive from it for their conversion state.
struct WaveStream {
    virtual ~WaveStream() = default;

    AudioFormat format;
    WaveCompletion completion = nullptr;
    uintptr_t instance = 0;
    std::shared_ptr<Event> event;
    bool paused = false;
    uint32_t volume = kFullVolume;
    WaveHeader* head = nullptr;  // queued blocks, linked through WaveHeader::next
    WaveHeader* tail = nullptr;
    int pendingNotifications = 0;  // finished blocks whose notification is not yet given
};

}  // namespace bonko::platform

namespace bonko::platform::waveout {

using platform::AudioFormat;
using platform::WaveHeader;
using platform::WaveResult;
using platform::WaveStream;

struct Finished {
    WaveStream* stream;
    WaveHeader* header;
};

class WaveOutCore {
  public:
    virtual ~WaveOutCore() = default;

    uint32_t DeviceCount() { return CountDevices(); }
    WaveResult Open(WaveStream** out, const AudioFormat& format, platform::WaveCompletion completion,
                    uintptr_t instance, std::shared_ptr<platform::Event> event);
    WaveResult Prepare(WaveStream* stream, WaveHeader* header);
    WaveResult Unprepare(WaveStream* stream, WaveHeader* header);
    WaveResult Write(WaveStream* stream, WaveHeader* header);
    WaveResult Reset(WaveStream* stream);
    WaveResult Pause(WaveStream* stream, bool paused);
    WaveResult Close(WaveStream* stream);
    WaveResult GetVolume(WaveStream* stream, uint32_t* volume);
    WaveResult SetVolume(WaveStream* stream, uint32_t volume);

    // How many streams are open (for tests and leak checks).
    size_t OpenStreams();

  protected:
    // The number of output devices; 0 refuses every open.
    virtual uint32_t CountDevices() = 0;
    // A stream record for this format, or null when the backend cannot play it. Called with
    // the mutex held.
    virtual std::unique_ptr<WaveStream> NewStream(const AudioFormat& format) = 0;
    // Called with the mutex held after a block joined the tail of the queue.
    virtual void Queued(WaveStream&, WaveHeader&) {}
    // Called with the mutex held after Reset emptied the stream's queue.
    virtual void Dropped(WaveStream&) {}
    // A backend may refuse a write that passed the common checks. Mutex held.
    virtual WaveResult CheckWrite(WaveStream&, WaveHeader&) { return WaveResult::Ok; }

    // Takes the head block off the stream's queue; its notification is owed. Mutex held.
    static void FinishHead(WaveStream& stream, std::vector<Finished>& out);
    // Gives the notifications of `finished` (mutex NOT held: completion routines call back in),
    // then settles the counts that let the streams close. Empties the list.
    void Deliver(std::vector<Finished>& finished);
    // The open stream record behind a handle, or null. Mutex held.
    bool IsOpen(WaveStream* stream) const;

    std::mutex mutex_;
    std::vector<std::unique_ptr<WaveStream>> streams_;
};

// The backend linked into this program.
WaveOutCore& Backend();

// True for the formats the backends play: 16-bit PCM, mono or stereo, 1 kHz to 192 kHz.
inline bool IsPlayable(const AudioFormat& f) {
    return f.formatTag == platform::kFormatPcm && (f.channels == 1 || f.channels == 2) &&
           f.bitsPerSample == 16 && f.blockAlign == f.channels * 2 && f.samplesPerSec >= 1000 &&
           f.samplesPerSec <= 192000;
}

// A channel's gain in 1/65536: 0 for silence, exactly 65536 (unity) for 0xFFFF.
inline int32_t ChannelGain(uint32_t half) {
    return int32_t(half + (half >> 15));
}

// Adds `frames` stereo frames, scaled by the 32-bit volume word, to the accumulator.
inline void MixStereo(int32_t* acc, const int16_t* src, size_t frames, uint32_t volume) {
    const int32_t left = ChannelGain(volume & 0xFFFF), right = ChannelGain(volume >> 16);
    if (left == 65536 && right == 65536) {
        for (size_t i = 0; i < frames * 2; ++i)
            acc[i] += src[i];
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        acc[2 * i] += (src[2 * i] * left) >> 16;
        acc[2 * i + 1] += (src[2 * i + 1] * right) >> 16;
    }
}

// Clamps the summed samples into 16 bits.
inline void Saturate(int16_t* out, const int32_t* acc, size_t samples) {
    for (size_t i = 0; i < samples; ++i)
        out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
}

}  // namespace bonko::platform::waveout
