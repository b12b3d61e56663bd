// The two ways the players deal with wave-out streams at both ends of their life.
#pragma once

#include "platform/clock.h"
#include "platform/wave_out.h"

namespace bonko::audio {

// How long a wait on the output may last before the waiter stops waiting: longer than the two
// seconds of music a stop lets play out, short enough that leaving is never held up for long.
inline constexpr uint32_t kWaitLimitMs = 3000;

// Opens a stream on the default output with the given notification, trying once per output
// device the platform reports (not at all when it reports none).
template <typename... Notification>
bool OpenOnDefaultOutput(platform::WaveOutHandle* stream, const platform::AudioFormat& format,
                         Notification... notification) {
    const uint32_t attempts = platform::WaveOutDeviceCount();
    for (uint32_t i = 0; i < attempts; ++i)
        if (platform::WaveOutOpen(stream, format, notification...) == platform::WaveResult::Ok) return true;
    *stream = nullptr;
    return false;
}

// Polls `done` every 50 ms until it holds (true) or `limitMs` have passed (false).
template <typename Done>
bool PollUntil(Done done, uint32_t limitMs) {
    for (uint32_t waited = 0; !done(); waited += 50) {
        if (waited >= limitMs) return false;
        platform::Sleep(50);
    }
    return true;
}

// Closes the stream once its queued blocks have played out, looking again every 50 ms. What an
// output has not played within kWaitLimitMs (it is gone, or stalled) is dropped and the stream
// closed all the same. The handle is forgotten in every case; should the output still owe
// notifications half a second after the drop, the stream is left to it.
inline void CloseWhenDrained(platform::WaveOutHandle& stream) {
    const auto closed = [&] { return platform::WaveOutClose(stream) != platform::WaveResult::StillPlaying; };
    if (!PollUntil(closed, kWaitLimitMs)) {
        platform::WaveOutReset(stream);
        PollUntil(closed, 500);
    }
    stream = nullptr;
}

// Prepares and queues a block; false when the platform refuses either.
inline bool Queue(platform::WaveOutHandle stream, platform::WaveHeader& header) {
    return platform::WaveOutPrepareHeader(stream, &header) == platform::WaveResult::Ok &&
           platform::WaveOutWrite(stream, &header) == platform::WaveResult::Ok;
}

}  // namespace bonko::audio
