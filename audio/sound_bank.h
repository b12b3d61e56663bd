// The sound bank: the game's 25 effect clips by slot.
#pragma once

#include <array>
#include <memory>

#include "audio/sound_clip.h"

namespace bonko {

inline constexpr int kSoundBankSlots = 25;

// Process-wide; an empty slot is silence.
extern std::array<std::unique_ptr<SoundClip>, kSoundBankSlots> soundBank;

class VoicePool;

// Frees every clip of the bank and empties its slot, once no voice of `pool` (the pool the
// clips play on, if any) is still playing from them, or once audio::kWaitLimitMs have passed and
// what the voices still had queued has been dropped.
void ReleaseSoundBank(VoicePool* pool);

}  // namespace bonko
