// DecodeBmp: BMP bytes to a Surface, through one intermediate 24-bit top-down image.
#include "graphics/bmp.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace bonko {
namespace {

// The 14-byte file header is never looked at; the 40-byte info header follows it, and the
// palette is read from byte 54 whatever size the info header says it has.
constexpr size_t kHeaderBytes = 54;
constexpr size_t kPaletteEntries = 256;

uint16_t Read16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr size_t RoundUp4(size_t n) {
    return (n + 3) & ~size_t(3);
}

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using ZeroedBlock = std::unique_ptr<uint8_t, FreeDeleter>;

// Expands run-length coded 8-bit data into `block` (zero-filled, `rows` rows of rowSize bytes).
// The position is a row and a column, and a byte lands at row * rowSize + column: runs are not
// cut at the row end but carry on into the next row, end of line moves to column 0 of the row
// after the current one, and whatever would land past the block is dropped. A command cut
// short by the end of the input ends decoding.
void ExpandRle8(const uint8_t* in, size_t inSize, uint8_t* block, size_t rows, size_t rowSize) {
    const size_t blockSize = rows * rowSize;
    size_t at = 0;   // input position, counted from the start of the pixel data
    size_t row = 0;  // never decreases: once past the last row nothing more can land
    size_t column = 0;
    // Columns at or past blockSize all drop their bytes; holding them there keeps the sum small.
    auto advance = [&](size_t n) { column = std::min(column + n, blockSize); };
    auto put = [&](const uint8_t* bytes, uint8_t value, size_t n) {
        const size_t pos = row * rowSize + column;
        if (pos < blockSize) {
            const size_t fit = std::min(n, blockSize - pos);
            if (bytes)
                std::memcpy(block + pos, bytes, fit);
            else
                std::memset(block + pos, value, fit);
        }
        advance(n);
    };
    while (row < rows && inSize - at >= 2) {
        const uint8_t count = in[at];
        const uint8_t value = in[at + 1];
        at += 2;
        if (count != 0) {
            put(nullptr, value, count);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                ++row;
                column = 0;
                break;
            case 1:  // end of bitmap
                return;
            case 2:  // delta: dx columns right, dy rows forward
                if (inSize - at < 2) return;
                advance(in[at]);
                row += in[at + 1];
                at += 2;
                break;
            default:  // absolute run of `value` bytes
                if (inSize - at < value) return;
                put(in + at, 0, value);
                at += value;
                // Runs are padded to an even length; the pad is skipped only when it is zero.
                if ((at & 1) && at < inSize && in[at] == 0) ++at;
                break;
        }
    }
}

template <uint16_t (*Pack)(unsigned, unsigned, unsigned)>
void PackRows(const uint8_t* image, size_t imageRowSize, Surface& surface) {
    for (int32_t y = 0; y < surface.height; ++y) {
        const uint8_t* s = image + size_t(y) * imageRowSize;
        uint8_t* d = surface.pixels + size_t(y) * size_t(surface.stride);
        for (int32_t x = 0; x < surface.width; ++x, s += 3, d += 2) {
            const uint16_t v = Pack(s[2], s[1], s[0]);
            std::memcpy(d, &v, 2);
        }
    }
}

// Step 8: the intermediate image into the surface's own format.
void ConvertInto(Surface& surface, const uint8_t* image, size_t imageRowSize) {
    switch (surface.format) {
        case PixelFormat::Rgb888:
            for (int32_t y = 0; y < surface.height; ++y)
                std::memcpy(surface.pixels + size_t(y) * size_t(surface.stride),
                            image + size_t(y) * imageRowSize, size_t(surface.width) * 3);
            break;
        case PixelFormat::Rgb565:
            PackRows<Pack565>(image, imageRowSize, surface);
            break;
        case PixelFormat::Rgb555:
            PackRows<Pack555>(image, imageRowSize, surface);
            break;
        case PixelFormat::Rgb444:
            PackRows<Pack444>(image, imageRowSize, surface);
            break;
    }
}

bool Refuse(BmpError error, BmpError* why) {
    if (why) *why = error;
    return false;
}

}  // namespace

const char* BmpErrorText(BmpError error) {
    switch (error) {
        case BmpError::None:
            return "no error";
        case BmpError::TooShort:
            return "file shorter than the 54 header bytes";
        case BmpError::BitCount:
            return "bit count is neither 8 nor 24";
        case BmpError::BadWidth:
            return "width is zero or negative";
        case BmpError::BadHeight:
            return "height gives no usable row count";
        case BmpError::TooLarge:
            return "image beyond 16384 pixels a side or 524288 pixels in all";
        case BmpError::PaletteCount:
            return "more than 256 palette entries";
        case BmpError::RleNotBottomUp:
            return "run-length image with a zero or negative height";
        case BmpError::PaletteTruncated:
            return "file ends inside the palette";
        case BmpError::PixelsTruncated:
            return "file ends before the pixel rows the header announces";
        case BmpError::OutOfMemory:
            return "out of memory";
        case BmpError::BadFormat:
            return "target format is not a pixel format";
    }
    return "unknown error";
}

BmpError ReadBmpInfo(const uint8_t* data, size_t size, BmpInfo& info) {
    info = BmpInfo{};
    if (!data || size < kHeaderBytes) return BmpError::TooShort;
    info.width = int32_t(Read32(data + 18));
    info.height = int32_t(Read32(data + 22));
    info.bitCount = Read16(data + 28);
    const uint32_t compression = Read32(data + 30);
    const uint32_t coloursUsed = Read32(data + 46);

    if (info.bitCount != 8 && info.bitCount != 24) return BmpError::BitCount;
    if (info.width <= 0) return BmpError::BadWidth;
    // INT32_MIN has no absolute value; zero rows would make an image with no pixels.
    if (info.height == 0 || info.height == INT32_MIN) return BmpError::BadHeight;
    info.rowCount = info.height < 0 ? -info.height : info.height;
    if (info.width > kMaxBmpSide || info.rowCount > kMaxBmpSide) return BmpError::TooLarge;
    if (int64_t(info.width) * info.rowCount > kMaxBmpPixels) return BmpError::TooLarge;

    if (info.bitCount == 8) {
        info.paletteCount = coloursUsed == 0 ? uint32_t(kPaletteEntries) : coloursUsed;
        if (info.paletteCount > kPaletteEntries) return BmpError::PaletteCount;
        info.runLength = compression == 1;
        if (info.runLength && info.height <= 0) return BmpError::RleNotBottomUp;
        info.pixelOffset = kHeaderBytes + 4 * size_t(info.paletteCount);
        if (size < info.pixelOffset) return BmpError::PaletteTruncated;
        info.sourceRowSize = RoundUp4(size_t(info.width));
    } else {
        info.pixelOffset = kHeaderBytes;
        info.sourceRowSize = RoundUp4(size_t(info.width) * 3);
    }
    if (!info.runLength && size - info.pixelOffset < info.sourceRowSize * size_t(info.rowCount))
        return BmpError::PixelsTruncated;
    return BmpError::None;
}

bool DecodeBmp(Surface& surface, const uint8_t* data, size_t size, PixelFormat format, BmpError* why) {
    if (why) *why = BmpError::None;
    BmpInfo info;
    if (const BmpError error = ReadBmpInfo(data, size, info); error != BmpError::None)
        return Refuse(error, why);

    const size_t rows = size_t(info.rowCount);
    const size_t imageRowSize = RoundUp4(size_t(info.width) * 3);
    const uint8_t* pixelData = data + info.pixelOffset;

    ZeroedBlock expanded;
    if (info.runLength) {
        expanded.reset(static_cast<uint8_t*>(std::calloc(rows, info.sourceRowSize)));
        if (!expanded) return Refuse(BmpError::OutOfMemory, why);
        ExpandRle8(pixelData, size - info.pixelOffset, expanded.get(), rows, info.sourceRowSize);
        pixelData = expanded.get();
    }

    surface.decodeScratch.reset(new (std::nothrow) uint8_t[imageRowSize * rows]);
    if (!surface.decodeScratch) return Refuse(BmpError::OutOfMemory, why);
    uint8_t* image = surface.decodeScratch.get();

    // Entries past the ones in the file read as black.
    uint8_t palette[kPaletteEntries][3] = {};
    for (size_t i = 0; i < info.paletteCount; ++i)
        std::memcpy(palette[i], data + kHeaderBytes + 4 * i, 3);

    // Rows go straight to their place in the top-down image: a positive height means the file
    // stores the bottom row first.
    const bool bottomUp = info.height > 0;
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* s = pixelData + y * info.sourceRowSize;
        uint8_t* d = image + (bottomUp ? rows - 1 - y : y) * imageRowSize;
        if (info.bitCount == 24) {
            std::memcpy(d, s, imageRowSize);
            continue;
        }
        for (int32_t x = 0; x < info.width; ++x, d += 3)
            std::memcpy(d, palette[s[x]], 3);
    }
    expanded.reset();

    if (!Create(surface, info.width, info.rowCount, format)) {
        surface.decodeScratch.reset();
        return Refuse(IsPixelFormat(format) ? BmpError::OutOfMemory : BmpError::BadFormat, why);
    }
    ConvertInto(surface, image, imageRowSize);
    surface.decodeScratch.reset();
    return true;
}

}  // namespace bonko
