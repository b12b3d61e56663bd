// bonko-asset decode-ogg: decodes an Ogg Vorbis file as the game does and writes its raw PCM.
#include <cstdio>

#include "audio/ogg.h"
#include "tools/asset/command.h"

namespace bonko::tool {

// Decodes the input into a SoundClip, writes its sample bytes without any header, and prints
// channels, sample rate and byte count to stdout, since the raw file does not carry them. Nothing
// is opened for writing unless decoding succeeded.
int DecodeOggCommand(std::span<char* const> args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bonko-asset decode-ogg IN.ogg OUT.raw\n");
        return 2;
    }
    SoundClip clip;
    OggError why = OggError::None;
    if (!DecodeOgg(clip, args[0], &why)) {
        std::fprintf(stderr, "bonko-asset: %s: %s\n", args[0], OggErrorText(why));
        return 1;
    }
    FILE* out = std::fopen(args[1], "wb");
    const bool written = out && std::fwrite(clip.samples, 1, clip.length, out) == clip.length;
    // `out` is tested first so that fclose never gets null, and fclose runs even after a short
    // write.
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "bonko-asset: %s: cannot be written\n", args[1]);
        return 1;
    }
    std::printf("%u %u %u\n", unsigned(clip.format.channels), unsigned(clip.format.samplesPerSec),
                unsigned(clip.length));
    return 0;
}

}  // namespace bonko::tool
