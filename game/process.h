// The game's process-wide records, in one place with one reset: the art every sprite shares, the
// player's two switches and the voices the effects play on.
#pragma once

#include <array>
#include <cstdint>

#include "audio/voice_pool.h"
#include "game/assets.h"
#include "graphics/surface.h"

namespace bonko {

struct GameProcess {
    // The eight character pictures (normal and hit, per kind) and the screens' pictures, loaded by
    // the loading steps and shared by every sprite that shows them.
    std::array<Surface, 8> characterImages;
    std::array<Surface, 23> uiImages;
    // The player's two switches, stored in the settings between runs.
    bool musicEnabled = true;
    bool soundEnabled = true;
    // The voices every sound effect plays on.
    VoicePool voicePool;
    // The clip the game asked for last and how many it has asked for, heard or not: what the
    // captions follow. Nothing of the game reads it.
    struct VoiceCue {
        uint32_t count = 0;
        int slot = -1;
    } voiceCue;
    // Captions are shown (a front end's choice, off until it makes it).
    bool captionsShown = false;

    // As at the start of the process: the voices closed, the art freed, both switches on, no
    // captions.
    void Reset();
};
extern GameProcess gameProcess;

// The game's own names for the records, as its parts use them.
inline auto& characterImages = gameProcess.characterImages;
inline auto& uiImages = gameProcess.uiImages;
inline bool& musicEnabled = gameProcess.musicEnabled;
inline bool& soundEnabled = gameProcess.soundEnabled;
inline VoicePool& voicePool = gameProcess.voicePool;

// Plays the clip of `slot` while sound effects are on and the slot holds a clip; the captions are
// told of it either way, so that a player who has the effects off can still read them.
void PlaySound(assets::SoundSlot slot);

}  // namespace bonko
