// The game's process-wide records and the effect that plays through them.
#include "game/process.h"

#include <memory>

#include "audio/sound_bank.h"

namespace bonko {

GameProcess gameProcess;

void GameProcess::Reset() {
    // Made again in place, so that nothing added later is forgotten; the voices close as they are
    // destroyed.
    std::destroy_at(this);
    std::construct_at(this);
}

void PlaySound(assets::SoundSlot slot) {
    ++gameProcess.voiceCue.count;
    gameProcess.voiceCue.slot = slot;
    if (!soundEnabled) return;
    if (SoundClip* clip = soundBank[size_t(slot)].get()) clip->PlayEffect(&voicePool, false);
}

}  // namespace bonko
