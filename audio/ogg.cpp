// Ogg Vorbis decoding through Tremor, the integer decoder.
#include "audio/ogg.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/message_box.h"

namespace bonko {

// Tremor delivers samples in host order and the mixers read them natively, while the PCM of a
// clip is little-endian by definition.
static_assert(std::endian::native == std::endian::little, "PCM clips are little-endian");

namespace {

constexpr const char* kNotOgg = "Input does not appear to be an Ogg bitstream.";
constexpr size_t kScratchBytes = 4096;

}  // namespace

bool DecodeOgg(SoundClip& clip, const std::string& path) {
    clip.format = platform::PcmFormat(2, 16, 44100);
    if (path.size() >= kMaxDecodePath || path.find('\0') != std::string::npos) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    return DecodeOggFile(clip, file);
}

bool DecodeOggFile(SoundClip& clip, FILE* file) {
    clip.format = platform::PcmFormat(2, 16, 44100);
    if (!file) return false;
    OggVorbis_File vf;
    if (ov_open(file, &vf, nullptr, 0) < 0) {
        // Tremor leaves a file it refused open.
        std::fclose(file);
        platform::ShowMessageBox(kNotOgg, "");
        return false;
    }
    // From here on ov_clear closes the file.
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > INT32_MAX) {
        ov_clear(&vf);
        return false;
    }
    const auto channels = uint16_t(info->channels);
    const auto rate = uint32_t(info->rate);
    clip.format.channels = channels;
    clip.format.samplesPerSec = rate;

    // Never size a buffer from a length the decoder cannot tell or that no clip could have.
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    const uint64_t bytes = total >= 0 ? uint64_t(total) * channels * 2 : 0;
    if (total < 0 || bytes > kMaxClipBytes) {
        ov_clear(&vf);
        return false;
    }
    // calloc: whatever a short stream does not deliver stays silent.
    SampleBuffer buffer(static_cast<uint8_t*>(std::calloc(std::max<uint64_t>(bytes, 1), 1)));
    if (!buffer) {
        ov_clear(&vf);
        return false;
    }

    char scratch[kScratchBytes];
    uint64_t filled = 0;
    int failedReads = 0;
    int link = 0;
    while (filled < bytes) {
        const long got = ov_read(&vf, scratch, int(sizeof scratch), &link);
        if (got == 0) break;
        if (got < 0) {
            // A hole or a damaged packet: skipped, unless the stream yields nothing else.
            if (++failedReads >= kMaxFailedReads) break;
            continue;
        }
        failedReads = 0;
        const size_t n = size_t(std::min<uint64_t>(uint64_t(got), bytes - filled));
        std::memcpy(buffer.get() + filled, scratch, n);
        filled += n;
    }
    ov_clear(&vf);

    clip.ownedSamples = std::move(buffer);
    clip.samples = clip.ownedSamples.get();
    clip.length = uint32_t(bytes);
    clip.format = platform::PcmFormat(channels, 16, rate);
    clip.loaded = true;
    return true;
}

bool LoadMusic(WavePlayer& player, const std::string& path) {
    return DecodeOgg(player, path) && player.PrepareBlocks();
}

}  // namespace bonko
