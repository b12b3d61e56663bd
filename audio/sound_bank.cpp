// The process-wide sound bank.
#include "audio/sound_bank.h"

namespace bonko {

std::array<std::unique_ptr<SoundClip>, kSoundBankSlots> soundBank;

void ReleaseSoundBank() {
    for (auto& slot : soundBank)
        slot.reset();
}

}  // namespace bonko
