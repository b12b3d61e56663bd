// The effect voices: opening, handing out, volume, and closing at exit.
#include "audio/voice_pool.h"

#include <algorithm>

#include "audio/output.h"
#include "platform/clock.h"

namespace bonko {

using platform::WaveResult;

bool VoicePool::Open(int32_t wanted, uint16_t channels, uint16_t bitsPerSample, uint32_t sampleRate) {
    // Closes the streams of an earlier Open before their handles are overwritten. It leaves
    // noRepeats_ set, hence the reset below.
    CloseAll();
    format = platform::PcmFormat(channels, bitsPerSample, sampleRate);
    noRepeats_.store(false);
    count = 0;
    wanted = std::clamp(wanted, 0, kMaxVoices);
    for (int32_t i = 0; i < wanted; ++i) {
        // Indexed by count, not i, so opened voices stay contiguous: if the second of three fails,
        // the third takes slot 1 and count ends at 2.
        Voice& v = voices[size_t(count)];
        if (audio::OpenOnDefaultOutput(&v.stream, format, &Completion, reinterpret_cast<uintptr_t>(this))) {
            v.header.flags.store(0);
            v.inUse = false;
            ++count;
        }
    }
    return true;
}

void VoicePool::Completion(platform::WaveOutHandle stream, uintptr_t instance, platform::WaveHeader* header) {
    const auto* pool = reinterpret_cast<const VoicePool*>(instance);
    // PlayEffect sets user to 1 for a looping effect; writing the same header again plays its next
    // pass.
    if (header->user != 0 && !pool->noRepeats_.load())
        platform::WaveOutWrite(stream, header);
    else
        platform::WaveOutUnprepareHeader(stream, header);
}

int32_t VoicePool::FindFreeVoice() {
    for (int32_t i = 0; i < count; ++i) {
        Voice& v = voices[size_t(i)];
        if (!v.inUse) {
            v.inUse = true;
            return i;
        }
        // inUse is never cleared here, so after the first handout the done flag alone decides
        // whether a voice is free.
        if (v.header.flags.load() & platform::kHeaderDone) return i;
    }
    return -1;
}

uint32_t VoicePool::GetVolume() {
    uint32_t volume = 0;
    if (count == 0 || platform::WaveOutGetVolume(voices[0].stream, &volume) != WaveResult::Ok) return 0;
    return volume;
}

void VoicePool::SetVolume(uint32_t volume) {
    for (int32_t i = 0; i < count; ++i)
        platform::WaveOutSetVolume(voices[size_t(i)].stream, volume);
}

void VoicePool::WaitUntilQuiet() {
    // Set before polling, since a looping block would otherwise be queued again after each pass.
    noRepeats_.store(true);
    const auto busy = [](const Voice& v) {
        return v.inUse && !(v.header.flags.load() & platform::kHeaderDone);
    };
    const auto end = voices.begin() + count;
    // An output that does not finish the effects in time loses them: the clips may go after this.
    if (!audio::PollUntil([&] { return std::none_of(voices.begin(), end, busy); }, audio::kWaitLimitMs))
        for (auto v = voices.begin(); v != end; ++v)
            if (busy(*v)) platform::WaveOutReset(v->stream);
    // The voices stay open, so later looping effects must be able to repeat.
    noRepeats_.store(false);
}

void VoicePool::CloseAll() {
    noRepeats_.store(true);
    for (int32_t i = 0; i < count; ++i)
        audio::CloseWhenDrained(voices[size_t(i)].stream);
    // With no voices counted, FindFreeVoice returns -1 and a second CloseAll, such as the
    // destructor's, closes nothing twice.
    count = 0;
}

}  // namespace bonko
