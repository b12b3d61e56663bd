// DecodeBmp: 8-bit palette images (plain or run-length coded) and 24-bit images into a Surface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"

namespace bonko {

// Why a BMP file was refused. The game only looks at the boolean; tools print the reason.
enum class BmpError {
    None,
    TooShort,          // fewer bytes than the 54 header bytes
    BitCount,          // neither 8 nor 24 bits per pixel
    BadWidth,          // width zero or negative
    BadHeight,         // no rows, or a height whose absolute value does not exist
    TooLarge,          // a side beyond kMaxBmpSide, or more pixels than kMaxBmpPixels
    PaletteCount,      // more than 256 palette entries announced
    RleNotBottomUp,    // run-length data with a zero or negative height
    PaletteTruncated,  // the file ends inside the palette
    PixelsTruncated,   // the file ends before the uncompressed rows it announces
    OutOfMemory,
    BadFormat,  // the requested surface format is not one of the four
};

// One line naming the reason, for messages.
const char* BmpErrorText(BmpError error);

// Larger sides are refused, which also keeps every size product far inside 32 bits.
inline constexpr int32_t kMaxBmpSide = 16384;
// Larger images are refused too: a few bytes of run-length data could otherwise announce 16384 x
// 16384 pixels and cost seconds and over a gigabyte. The game's largest picture is the credits,
// 240 x at most 1200 (288 000 pixels); this leaves almost twice that, and caps what one decode
// holds at about 3 MB (intermediate image with the run-length block or a 24-bit surface).
inline constexpr int64_t kMaxBmpPixels = int64_t(1) << 19;

// The header fields DecodeBmp works from, with the values derived from them.
struct BmpInfo {
    int32_t width = 0;
    int32_t height = 0;    // as stored: positive means bottom-up
    int32_t rowCount = 0;  // |height|
    uint16_t bitCount = 0;
    bool runLength = false;     // 8-bit with compression 1
    uint32_t paletteCount = 0;  // entries read from the file (8-bit only)
    size_t pixelOffset = 0;     // where the pixel data starts
    size_t sourceRowSize = 0;   // bytes per stored row, a multiple of 4
};

// Reads and checks the headers of `data` the way DecodeBmp does, without decoding anything.
// Returns BmpError::None when DecodeBmp would go on to decode the pixels.
BmpError ReadBmpInfo(const uint8_t* data, size_t size, BmpInfo& info);

// Decodes the BMP file in `data` into `surface`, created in `format`. False when the image is
// refused or memory runs out; the key colour is left alone. A refusal found in the headers
// leaves the surface's pixels as they were; once the new surface is being created the old
// pixels are gone. `why`, when given, receives the reason (BmpError::None on success).
bool DecodeBmp(Surface& surface, const uint8_t* data, size_t size, PixelFormat format,
               BmpError* why = nullptr);

}  // namespace bonko
