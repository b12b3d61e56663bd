// The process-wide sound bank.
#include "audio/sound_bank.h"

#include "audio/voice_pool.h"

namespace bonko {

AudioProcess audioProcess;

void AudioProcess::Reset() {
    for (auto& slot : soundBank)
        slot.reset();
}

void ReleaseSoundBank(VoicePool* pool) {
    // Voice headers point straight into the clips' PCM, so this wait must come before the slots
    // are freed.
    if (pool) pool->WaitUntilQuiet();
    audioProcess.Reset();
}

}  // namespace bonko
