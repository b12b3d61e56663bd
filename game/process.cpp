// The game's process-wide records and the effect that plays through them.
#include "game/process.h"

#include <memory>

#include "audio/sound_bank.h"

namespace bonko {

GameProcess gameProcess;

namespace {

template <size_t N>
void Renew(std::array<Surface, N>& surfaces) {
    for (Surface& s : surfaces) {
        std::destroy_at(&s);
        std::construct_at(&s);
    }
}

}  // namespace

void GameProcess::Reset() {
    voicePool.CloseAll();
    Renew(characterImages);
    Renew(uiImages);
    musicEnabled = true;
    soundEnabled = true;
}

void PlaySound(assets::SoundSlot slot) {
    if (!soundEnabled) return;
    if (SoundClip* clip = soundBank[size_t(slot)].get()) clip->PlayEffect(&voicePool, false);
}

}  // namespace bonko
