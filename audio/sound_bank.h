// The sound bank: the game's 25 effect clips by slot, and the archive member each comes from.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "audio/sound_clip.h"

namespace bonko {

inline constexpr int kSoundBankSlots = 25;

// Member of Sounds.dat decoded into each slot.
inline constexpr std::array<std::string_view, kSoundBankSlots> kSoundBankMembers = {
    "ouch1.ogg",         "ouch2.ogg",     "ouch3.ogg",      "hehem.ogg",         "coworkerouch1.ogg",
    "coworkerouch2.ogg", "hrow.ogg",      "yeah.ogg",       "getbacktowork.ogg", "worksmarternotharder.ogg",
    "excuseme.ogg",      "hi.ogg",        "super.ogg",      "backtoworkyou.ogg", "tick.ogg",
    "hmm.ogg",           "vacations.ogg", "workharder.ogg", "yourfired.ogg",     "ceoow.ogg",
    "promotion.ogg",     "demotion.ogg",  "coffeerun.ogg",  "hey.ogg",           "stapler.ogg",
};

// Process-wide; an empty slot is silence.
extern std::array<std::unique_ptr<SoundClip>, kSoundBankSlots> soundBank;

class VoicePool;

// Frees every clip of the bank and empties its slot, once no voice of `pool` (the pool the
// clips play on, if any) is still playing from them, or once audio::kWaitLimitMs have passed and
// what the voices still had queued has been dropped.
void ReleaseSoundBank(VoicePool* pool);

}  // namespace bonko
