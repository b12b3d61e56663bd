// Ogg Vorbis decoding through Tremor, the integer decoder.
#include "audio/ogg.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/message_box.h"

namespace bonko {

// Tremor delivers samples in host order and the mixers read them natively, while the PCM of a
// clip is little-endian by definition.
static_assert(std::endian::native == std::endian::little, "PCM clips are little-endian");

namespace {

constexpr size_t kScratchBytes = 4096;

bool Refuse(OggError error, OggError* why) {
    if (why) *why = error;
    return false;
}

// Tremor reads a file opened by the file layer through these.
size_t ReadFromFile(void* buffer, size_t size, size_t count, void* file) {
    if (size == 0) return 0;
    const int64_t got = static_cast<platform::File*>(file)->Read(buffer, size * count);
    if (got < 0) {
        // Tremor tells an error from the end of the file by errno.
        if (errno == 0) errno = EIO;
        return 0;
    }
    return size_t(got) / size;
}

int SeekInFile(void* file, ogg_int64_t offset, int whence) {
    const platform::SeekFrom from = whence == SEEK_SET   ? platform::SeekFrom::Start
                                    : whence == SEEK_CUR ? platform::SeekFrom::Current
                                                         : platform::SeekFrom::End;
    return static_cast<platform::File*>(file)->Seek(offset, from) < 0 ? -1 : 0;
}

long TellInFile(void* file) {
    return long(static_cast<const platform::File*>(file)->Tell());
}

// The File closes itself when DecodeOgg returns.
int LeaveFileOpen(void*) {
    return 0;
}

// Decodes the stream `vf` was opened on and clears it.
bool DecodeOpened(SoundClip& clip, OggVorbis_File& vf, OggError* why, uint64_t maxBytes) {
    const auto fail = [&](OggError error) {
        ov_clear(&vf);
        return Refuse(error, why);
    };
    const vorbis_info* info = ov_info(&vf, 0);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > INT32_MAX)
        return fail(OggError::BadFormat);
    const auto channels = uint16_t(info->channels);
    const auto rate = uint32_t(info->rate);
    clip.format.channels = channels;
    clip.format.samplesPerSec = rate;

    // The clip is the leading run of links in the first link's format. Never size a buffer from
    // a length the decoder cannot tell or that no clip could have.
    const long chained = ov_streams(&vf);
    long links = 0;
    uint64_t total = 0;
    for (; links < std::max(chained, 1L); ++links) {
        const vorbis_info* link = ov_info(&vf, int(links));
        if (links > 0 && (!link || link->channels != info->channels || link->rate != info->rate)) break;
        const ogg_int64_t length = ov_pcm_total(&vf, int(links));
        if (length < 0) return fail(OggError::UnknownLength);
        if (uint64_t(length) > maxBytes) return fail(OggError::TooLong);
        total += uint64_t(length);
        if (total * channels * 2 > maxBytes) return fail(OggError::TooLong);
    }
    // Tremor may begin a chained stream in its second link (seen when the first is short).
    if (chained > 1) ov_pcm_seek(&vf, 0);
    const uint64_t bytes = total * channels * 2;
    // calloc: whatever a short stream does not deliver stays silent.
    SampleBuffer buffer(static_cast<uint8_t*>(std::calloc(std::max<uint64_t>(bytes, 1), 1)));
    if (!buffer) return fail(OggError::OutOfMemory);

    char scratch[kScratchBytes];
    uint64_t filled = 0;
    int failedReads = 0;
    int link = 0;
    while (filled < bytes) {
        const long got = ov_read(&vf, scratch, int(sizeof scratch), &link);
        if (got == 0) break;
        if (got < 0) {
            // A hole (lost or damaged pages) is skipped, unless the stream yields nothing else.
            // Any other error leaves the decoder unfit for another call: after OV_EBADLINK (a
            // setup it could not make ready) it keeps the codebooks it failed to build, and the
            // next read divides by their zero dimensions.
            if (got != OV_HOLE || ++failedReads >= kMaxFailedReads) break;
            continue;
        }
        if (link >= links) break;  // the first link of another format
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
    if (why) *why = OggError::None;
    return true;
}

}  // namespace

const char* OggErrorText(OggError error) {
    switch (error) {
        case OggError::None:
            return "decoded";
        case OggError::CannotOpen:
            return "cannot be opened as a file";
        case OggError::NotOgg:
            return "Input does not appear to be an Ogg bitstream.";
        case OggError::BadFormat:
            return "channel count or sample rate out of range";
        case OggError::UnknownLength:
            return "the length of the stream cannot be told";
        case OggError::TooLong:
            return "longer than any clip may be";
        case OggError::OutOfMemory:
            return "out of memory";
    }
    return "unknown error";
}

bool DecodeOgg(SoundClip& clip, const std::string& path, OggError* why, uint64_t maxBytes) {
    clip.format = platform::PcmFormat(2, 16, 44100);
    // No bound of our own on the length: a path the system takes is opened, one it refuses fails.
    if (path.find('\0') != std::string::npos) return Refuse(OggError::CannotOpen, why);
    // The file layer opens regular files only, and never waits in the open (a FIFO would).
    platform::File file;
    if (!file.OpenForReading(path)) return Refuse(OggError::CannotOpen, why);
    OggVorbis_File vf;
    const ov_callbacks callbacks{&ReadFromFile, &SeekInFile, &LeaveFileOpen, &TellInFile};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) < 0) return Refuse(OggError::NotOgg, why);
    return DecodeOpened(clip, vf, why, maxBytes);
}

bool DecodeOggFile(SoundClip& clip, FILE* file, OggError* why, uint64_t maxBytes) {
    clip.format = platform::PcmFormat(2, 16, 44100);
    if (!file) return Refuse(OggError::CannotOpen, why);
    OggVorbis_File vf;
    if (ov_open(file, &vf, nullptr, 0) < 0) {
        // Tremor leaves a file it refused open; from here on ov_clear closes it.
        std::fclose(file);
        return Refuse(OggError::NotOgg, why);
    }
    return DecodeOpened(clip, vf, why, maxBytes);
}

bool DecodeOggForGame(SoundClip& clip, const std::string& path, uint64_t maxBytes, std::string_view label) {
    OggError why = OggError::None;
    if (DecodeOgg(clip, path, &why, maxBytes)) return true;
    // The box keeps the game's own words; the line says which file they were about.
    const std::string_view named = label.empty() ? std::string_view(path) : label;
    std::fprintf(stderr, "bonko: %.*s: %s\n", int(named.size()), named.data(), OggErrorText(why));
    if (why == OggError::NotOgg) platform::ShowMessageBox(OggErrorText(why), "");
    return false;
}

bool LoadMusic(WavePlayer& player, const std::string& path) {
    return DecodeOggForGame(player, path, kMaxMusicBytes) && player.PrepareBlocks();
}

}  // namespace bonko
