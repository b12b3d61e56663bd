// Ogg Vorbis files made at test time by the real tools: sox for the sound, oggenc to encode,
// oggdec as the reference decoder; plus helpers to damage them.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace bonko::test {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

inline bool RunQuietly(const std::string& command) {
    return Run(command + " >/dev/null 2>&1") == 0;
}

// Encodes `seconds` of sox's `sound` (by default a sine per channel) at `rate` into `name`.ogg.
inline std::filesystem::path EncodeOgg(const std::string& dir, const std::string& name, int channels,
                                       int rate, double seconds, std::string sound = "") {
    const std::filesystem::path wav = dir + name + ".wav", ogg = dir + name + ".ogg";
    const std::string tones = !sound.empty() ? sound : channels == 2 ? "sine 440 sine 660" : "sine 440";
    if (!RunQuietly("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" +
                    wav.string() + "' synth " + std::to_string(seconds) + " " + tones + " gain -6") ||
        !RunQuietly("oggenc -Q -o '" + ogg.string() + "' '" + wav.string() + "'"))
        return {};
    return ogg;
}

// What oggdec makes of the file: signed 16-bit little-endian, interleaved.
inline std::vector<int16_t> ReferencePcm(const std::filesystem::path& ogg) {
    const auto raw = ogg.string() + ".ref.raw";
    if (!RunQuietly("oggdec -Q -R -b 16 -e 0 -s 1 -o '" + raw + "' '" + ogg.string() + "'")) return {};
    const std::string bytes = ReadFile(raw);
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// The CRC of an Ogg page (polynomial 0x04C11DB7, no reflection, initial value 0).
inline uint32_t OggCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Sets the granule position (the sample count the stream announces) of the last page, with a
// valid CRC, so that only the announced length lies.
inline bool SetLastGranule(std::string& file, int64_t granule) {
    size_t last = std::string::npos;
    for (size_t i = 0; i + 27 <= file.size(); ++i)
        if (std::memcmp(&file[i], "OggS", 4) == 0) last = i;
    if (last == std::string::npos) return false;
    auto* page = reinterpret_cast<uint8_t*>(&file[last]);
    const size_t segments = page[26];
    size_t size = 27 + segments;
    for (size_t s = 0; s < segments; ++s)
        size += page[27 + s];
    if (last + size > file.size()) return false;
    for (int b = 0; b < 8; ++b)
        page[6 + b] = uint8_t(uint64_t(granule) >> (8 * b));
    std::memset(page + 22, 0, 4);
    const uint32_t crc = OggCrc(page, size);
    for (int b = 0; b < 4; ++b)
        page[22 + b] = uint8_t(crc >> (8 * b));
    return true;
}

}  // namespace bonko::test
