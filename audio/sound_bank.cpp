// The process-wide sound bank.
#include "audio/sound_bank.h"

#include "audio/voice_pool.h"

namespace bonko {

std::array<std::unique_ptr<SoundClip>, kSoundBankSlots> soundBank;

void ReleaseSoundBank(VoicePool* pool) {
    if (pool) pool->WaitUntilQuiet();
    for (auto& slot : soundBank)
        slot.reset();
}

}  // namespace bonko
