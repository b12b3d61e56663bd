// Minimal RIFF WAVE reader and writer: walks the chunks, takes "fmt " and "data".
#include "tools/synth/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bonko::synth {
namespace {

// Converts between WAV bytes and float samples. ReadWav loads the whole file, walks its chunks to
// find the format and the sample data, and converts only once both have been checked, so a failed
// read leaves the caller's Pcm as it was. WriteWav builds header and samples in memory and writes
// them in one go. The small helpers assemble little-endian values byte by byte, whatever the
// machine's own byte order.
uint32_t Get32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

}  // namespace

bool ReadWav(const std::string& path, Pcm& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) ||
        std::memcmp(bytes.data() + 8, "WAVE", 4)) {
        error = path + " is not a WAVE file";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        const uint8_t* chunk = bytes.data() + pos;
        // Synthesisers writing to a pipe leave the sizes at 0 or 0xFFFFFFFF; take what is there.
        size_t size = std::min<size_t>(Get32(chunk + 4), bytes.size() - pos - 8);
        // The 16 bytes required cover the last field read, which ends at chunk + 24.
        if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
            format = Get16(chunk + 8), channels = Get16(chunk + 10), rate = int(Get32(chunk + 12)),
            bits = Get16(chunk + 22);
        } else if (!std::memcmp(chunk, "data", 4)) {
            if (Get32(chunk + 4) == 0 || Get32(chunk + 4) == 0xFFFFFFFFu) size = bytes.size() - pos - 8;
            data = chunk + 8, dataSize = size;
        }
        // Chunks are padded to an even length: a size of 5 advances by 14, header and pad byte
        // included.
        pos += 8 + size + (size & 1);
    }
    // Checked after the walk, so the two chunks may come in either order.
    if (format != 1 || (bits != 16 && bits != 8) || channels < 1 || channels > 2 || rate <= 0 || !data) {
        error = path + ": only 8- or 16-bit integer PCM, mono or stereo, is read";
        return false;
    }
    out.rate = rate;
    out.channels = channels;
    out.samples.clear();
    // 16-bit samples are signed, 8-bit ones unsigned around 128: 0 becomes -1 and 128 becomes 0.
    // An odd last byte of 16-bit data is dropped.
    if (bits == 16)
        for (size_t i = 0; i + 1 < dataSize; i += 2)
            out.samples.push_back(int16_t(Get16(data + i)) / 32768.0f);
    else
        for (size_t i = 0; i < dataSize; ++i)
            out.samples.push_back((int(data[i]) - 128) / 128.0f);
    // Drops an incomplete last frame: five stereo samples become four. frames() divides by
    // out.channels, which must be set by now.
    out.samples.resize(out.frames() * size_t(channels));
    return true;
}

bool WriteWav(const std::string& path, const Pcm& pcm) {
    const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, so 36 covers the rest of the header.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, uint16_t(pcm.channels));
    Put32(out, uint32_t(pcm.rate));
    Put32(out, uint32_t(pcm.rate * pcm.channels * 2));
    Put16(out, uint16_t(pcm.channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (float s : pcm.samples) {
        // Scaling by 32767 keeps +1 within int16_t, where 32768 would overflow.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(out, uint16_t(int16_t(v)));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // A failed open or write leaves the stream in a failed state, so this one result reports both.
    return bool(file.flush());
}

}  // namespace bonko::synth
