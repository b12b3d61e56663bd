// The two ways the players deal with wave-out streams at both ends of their life.
#pragma once

#include "platform/clock.h"
#include "platform/wave_out.h"

namespace bonko::audio {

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

// Closes the stream once its queued blocks have played out, looking again every 50 ms.
inline void CloseWhenDrained(platform::WaveOutHandle& stream) {
    while (platform::WaveOutClose(stream) == platform::WaveResult::StillPlaying)
        platform::Sleep(50);
    stream = nullptr;
}

// Prepares and queues a block; false when the platform refuses either.
inline bool Queue(platform::WaveOutHandle stream, platform::WaveHeader& header) {
    return platform::WaveOutPrepareHeader(stream, &header) == platform::WaveResult::Ok &&
           platform::WaveOutWrite(stream, &header) == platform::WaveResult::Ok;
}

}  // namespace bonko::audio
