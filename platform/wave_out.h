// Wave-out streams: PCM blocks queued on output streams that the platform mixes and plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/threads.h"

namespace bonko::platform {

inline constexpr uint16_t kFormatPcm = 1;

// The PCM format record a stream is opened with.
struct AudioFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// A PCM record with the derived fields filled in: alignment channels × bits / 8, byte rate
// rate × alignment.
inline AudioFormat PcmFormat(uint16_t channels, uint16_t bitsPerSample, uint32_t samplesPerSec) {
    AudioFormat f;
    f.formatTag = kFormatPcm;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = uint16_t(channels * bitsPerSample / 8);
    f.avgBytesPerSec = samplesPerSec * f.blockAlign;
    f.extraSize = 0;
    return f;
}

// Bits of WaveHeader::flags. Done is set by the platform once the block has fully played and
// its notification has been given; the caller clears it by writing the block again.
inline constexpr uint32_t kHeaderDone = 0x1;
inline constexpr uint32_t kHeaderPrepared = 0x2;
inline constexpr uint32_t kHeaderInQueue = 0x10;

// One block of PCM to play. The caller fills data, length and user; flags is shared with the
// platform's threads, hence atomic; the rest belongs to the platform while the block is queued.
struct WaveHeader {
    const uint8_t* data = nullptr;
    uint32_t length = 0;  // bytes
    uintptr_t user = 0;   // pointer-sized: callers keep object pointers in it
    std::atomic<uint32_t> flags{0};
    uint32_t bytesDone = 0;
    uint32_t loops = 0;
    WaveHeader* next = nullptr;
    uint64_t reserved = 0;
};

struct WaveStream;
using WaveOutHandle = WaveStream*;

// Result codes of the wave-out operations.
enum class WaveResult : uint32_t {
    Ok = 0,
    Error = 1,
    NoDevice = 2,
    InvalidHandle = 5,
    NoMemory = 7,
    InvalidParam = 11,
    BadFormat = 32,
    StillPlaying = 33,  // close while blocks are queued; write of a block already queued
    Unprepared = 34,
};

// Called once per finished block on a thread of the platform (never inside the device's own
// audio callback), so it may call back into these operations.
using WaveCompletion = void (*)(WaveOutHandle stream, uintptr_t instance, WaveHeader* header);

// Full volume on both channels: what a new stream starts with.
inline constexpr uint32_t kFullVolume = 0xFFFFFFFF;

// How many output devices there are; 0 means the system plays no sound at all.
uint32_t WaveOutDeviceCount();

// Opens a stream on the default output; the platform notifies each finished block through
// `completion` (with `instance`) or by setting `event`.
WaveResult WaveOutOpen(WaveOutHandle* stream, const AudioFormat& format, WaveCompletion completion,
                       uintptr_t instance);
WaveResult WaveOutOpen(WaveOutHandle* stream, const AudioFormat& format, std::shared_ptr<Event> event);

WaveResult WaveOutPrepareHeader(WaveOutHandle stream, WaveHeader* header);
// StillPlaying while the block is queued.
WaveResult WaveOutUnprepareHeader(WaveOutHandle stream, WaveHeader* header);
// Queues a prepared block after the ones already queued; clears its done bit.
WaveResult WaveOutWrite(WaveOutHandle stream, WaveHeader* header);
// Drops every block still queued on the stream: each leaves the queue and is marked done at once,
// without its notification, and nothing more of it is read (what the output already took of it
// may still be heard for a moment); an event stream's event is set. For giving up on an output
// that does not play its blocks out.
WaveResult WaveOutReset(WaveOutHandle stream);
WaveResult WaveOutPause(WaveOutHandle stream);
WaveResult WaveOutRestart(WaveOutHandle stream);
// StillPlaying while blocks are queued or their notifications are still to come; after Ok the
// handle is gone and no notification of it follows.
WaveResult WaveOutClose(WaveOutHandle stream);
// The low 16 bits are the left channel, the high 16 bits the right, each 0 … 0xFFFF.
WaveResult WaveOutGetVolume(WaveOutHandle stream, uint32_t* volume);
WaveResult WaveOutSetVolume(WaveOutHandle stream, uint32_t volume);

}  // namespace bonko::platform
