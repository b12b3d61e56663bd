// Tremor on its own, for the audio benchmark: the decoding loop with nothing around it, so that
// what DecodeOgg adds shows.
#include "bench/tremor_bare.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>

namespace bonko::bench {

size_t DecodeWithBareTremor(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    OggVorbis_File vf;
    if (!f || ov_open(f, &vf, nullptr, 0) < 0) {
        if (f) std::fclose(f);
        return 0;
    }
    char scratch[4096];
    size_t total = 0;
    int link = 0;
    for (long got; (got = ov_read(&vf, scratch, sizeof scratch, &link)) != 0;)
        if (got > 0) total += size_t(got);
    ov_clear(&vf);
    return total;
}

}  // namespace bonko::bench
