// The sound bank: the game's 25 effect clips by slot, the audio layer's process-wide state.
#pragma once

#include <array>
#include <memory>

#include "audio/sound_clip.h"

namespace bonko {

inline constexpr int kSoundBankSlots = 25;

class VoicePool;

struct AudioProcess {
    // An empty slot is silence.
    std::array<std::unique_ptr<SoundClip>, kSoundBankSlots> soundBank;

    // Every slot empty, as at the start of the process. Only for when no voice plays a clip of the
    // bank any more (ReleaseSoundBank waits for that).
    void Reset();
};
extern AudioProcess audioProcess;

inline auto& soundBank = audioProcess.soundBank;

// Frees every clip of the bank and empties its slot, once no voice of `pool` (the pool the
// clips play on, if any) is still playing from them, or once audio::kWaitLimitMs have passed and
// what the voices still had queued has been dropped.
void ReleaseSoundBank(VoicePool* pool);

}  // namespace bonko
