// Fuzzes DecodeOgg's decoding over arbitrary bytes, read through a memory file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/ogg.h"

// Tremor itself loses a few bytes when it refuses some damaged headers (ov_open answers an error
// after allocating); that is the library's, not ours, and bounded per refused file.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbisidec.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    bonko::SoundClip clip;
    bonko::OggError why = bonko::OggError::OutOfMemory;
    const bool decoded = bonko::DecodeOggFile(clip, file, &why);
    // The answer and the reason agree, and a refused clip is left without samples.
    if (decoded != (why == bonko::OggError::None) || decoded != clip.loaded || (!decoded && clip.samples))
        std::abort();
    if (decoded) {
        // Every byte of a loaded clip must be readable, however short the stream ran.
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < clip.length; i += 4096)
            sum = uint8_t(sum + clip.samples[i]);
        if (clip.length) sum = uint8_t(sum + clip.samples[clip.length - 1]);
    }
    return 0;
}
