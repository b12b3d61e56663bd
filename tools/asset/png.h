// Writes 8-bit RGB PNG files (for the contact sheets), through zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bonko::tool {

// `rgb` holds width * height * 3 bytes, rows top to bottom. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace bonko::tool
