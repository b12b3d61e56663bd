// PNG files of 8-bit RGB pixels, through zlib: written for the screen shots, read back to compare a
// frame with a committed one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bonko::tool {

// `rgb` holds width * height * 3 bytes, rows top to bottom. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

struct PngImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, three bytes a pixel
};

// Sides beyond this are refused: no screen of the game comes near, and a damaged header must not
// ask for gigabytes.
inline constexpr int kMaxPngSide = 8192;

// Reads an 8-bit RGB PNG without interlacing (what WritePng writes, with any of the five row
// filters, split over any number of IDAT chunks). False, with `error` saying why, for anything
// else: another colour type or depth, a damaged or truncated file, a bad checksum.
bool ReadPng(const std::string& path, PngImage& image, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, PngImage& image, std::string& error);

}  // namespace bonko::tool
