// Fuzzes the Ogg Vorbis decoding the game does: each input is written to a file and decoded by
// DecodeOgg through the file layer's callbacks, within an effect's bound, as a clip extracted from
// Sounds.dat is. In a fuzz build Tremor and libogg are compiled with the harness's instrumentation.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/ogg.h"
#include "platform/files.h"

// Tremor loses the serial-number list of a chained stream whose later link it refuses
// (_bisect_forward_serialno returns without freeing it): the library's, bounded per refused file.
// The system's stripped shared library (the fallback without Debian's sources) names only itself.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_bisect_forward_serialno\nleak:libvorbisidec.so\n";
}

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// One name, private to this process, for the file each input is written to and removed from
// once decoded (libFuzzer may end a run without running exit handlers).
const std::string& ClipPath() {
    static const std::string* path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/bonko-ogg-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        Check(fd >= 0);
        ::close(fd);
        return new std::string(pattern);
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ClipPath();
    bonko::platform::File file;
    Check(file.CreateForWriting(path) && (size == 0 || file.Write(data, size)) && file.Close());
    bonko::SoundClip clip;
    bonko::OggError why = bonko::OggError::OutOfMemory;
    const bool decoded = bonko::DecodeOgg(clip, path, &why, bonko::kMaxEffectBytes);
    ::unlink(path.c_str());
    // The answer and the reason agree, and a refused clip is left without samples.
    Check(decoded == (why == bonko::OggError::None) && decoded == clip.loaded && (decoded || !clip.samples));
    if (decoded) {
        Check(clip.length <= bonko::kMaxEffectBytes);
        // Every byte of a loaded clip must be readable, however short the stream ran.
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < clip.length; i += 4096)
            sum = uint8_t(sum + clip.samples[i]);
        if (clip.length) sum = uint8_t(sum + clip.samples[clip.length - 1]);
    }
    return 0;
}
