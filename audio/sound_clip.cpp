// Playing a clip as a sound effect: one block, on the first free voice of the pool.
#include "audio/sound_clip.h"

#include "audio/output.h"
#include "audio/voice_pool.h"

namespace bonko {

bool SoundClip::PlayEffect(VoicePool* pool, bool loop) {
    if (!pool || !loaded) return false;
    voice = pool->FindFreeVoice();
    if (voice < 0) return false;
    VoicePool::Voice& v = pool->voices[size_t(voice)];
    WaveHeader& h = v.header;
    h.data = samples;
    h.length = length;
    h.user = loop ? 1 : 0;
    h.flags.store(0);
    h.bytesDone = 0;
    h.loops = 0;
    h.next = nullptr;
    h.reserved = 0;
    if (!audio::Queue(v.stream, h)) {
        // A refused block never finishes; marked done, the voice stays free for the next one.
        h.flags.store(platform::kHeaderDone);
        return false;
    }
    return true;
}

void SoundClip::ReleaseSamples() {
    ownedSamples.reset();
    samples = nullptr;
    length = 0;
}

}  // namespace bonko
