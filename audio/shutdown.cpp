// The game's audio teardown, in the order its pieces depend on one another.
#include "audio/shutdown.h"

#include "audio/sound_bank.h"
#include "audio/voice_pool.h"
#include "audio/wave_player.h"

namespace bonko {

void ShutDownAudio(WavePlayer* music, VoicePool* pool) {
    if (music) {
        const uint32_t volume = music->GetVolume();
        music->SetVolume(0);
        music->Stop();
        music->SetVolume(volume);
    }
    ReleaseSoundBank(pool);
    if (pool) pool->CloseAll();
}

}  // namespace bonko
