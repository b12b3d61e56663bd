// VoicePool: the output streams the sound effects play on, opened once in one format.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/wave_out.h"

namespace bonko {

class VoicePool {
  public:
    static constexpr int32_t kMaxVoices = 128;

    struct Voice {
        platform::WaveOutHandle stream = nullptr;
        platform::WaveHeader header;
        bool inUse = false;  // handed out at least once
    };

    VoicePool() = default;
    VoicePool(const VoicePool&) = delete;
    VoicePool& operator=(const VoicePool&) = delete;
    ~VoicePool() { CloseAll(); }

    // Opens up to `voices` streams (at most kMaxVoices); true even when fewer or none open.
    bool Open(int32_t voices, uint16_t channels, uint16_t bitsPerSample, uint32_t sampleRate);
    // The first voice never handed out or whose block is done; -1 when all are busy.
    int32_t FindFreeVoice();
    // Voice 0's volume, 0 when there is none or it cannot be read.
    uint32_t GetVolume();
    void SetVolume(uint32_t volume);
    // Waits until every voice has finished (looping effects end after their current pass), so
    // that the clips they play can be freed; the voices stay open. After audio::kWaitLimitMs the
    // blocks still queued are dropped instead.
    void WaitUntilQuiet();
    // Waits for every voice to finish and closes it; a voice the output has not finished within
    // audio::kWaitLimitMs is dropped and closed all the same.
    void CloseAll();

    platform::AudioFormat format;
    int32_t count = 0;
    std::array<Voice, kMaxVoices> voices;

  private:
    static void Completion(platform::WaveOutHandle stream, uintptr_t instance, platform::WaveHeader* header);

    std::atomic<bool> noRepeats_{false};  // looping effects stop repeating while set
};

}  // namespace bonko
