// The stored "Path" value's form: a UTF-8 directory as UTF-16LE units and back, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bonko {

// "Path" holds 2 bytes (UTF-16LE) per character. Bytes of the directory that are not UTF-8 are
// kept as the units 0xDC80..0xDCFF, so every directory comes back byte for byte. A directory never
// needs more units than it has bytes.
std::string EncodePathValue(std::string_view directory);
// Reads units up to the first zero unit (or the end); false for a unit sequence that no directory
// encodes to (an unpaired surrogate outside 0xDC80..0xDCFF).
bool DecodePathValue(const uint8_t* data, size_t size, std::string& directory);

}  // namespace bonko
