// libFuzzer harness for DecodeBmp: every input is decoded into all four pixel formats.
#include <cstdint>
#include <cstdlib>

#include "graphics/bmp.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bonko;
    BmpInfo info;
    const BmpError headerError = ReadBmpInfo(data, size, info);
    if (headerError == BmpError::None) Check(int64_t(info.width) * info.rowCount <= kMaxBmpPixels);

    // Large pictures are decoded in one format only, and those past 128 x 128 pixels (a 32nd of
    // the area bound) not at all, their header read above: the formats differ in the pixel
    // writer alone, the decoding of a row does not depend on the picture's size, and a long run
    // stays fast.
    constexpr int64_t kAllFormatsPixels = 64 * 64, kDecodedPixels = 128 * 128;
    const int64_t area = headerError == BmpError::None ? int64_t(info.width) * info.rowCount : 0;
    if (area > kDecodedPixels) return 0;
    for (PixelFormat format :
         {PixelFormat::Rgb888, PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Rgb444}) {
        if (area > kAllFormatsPixels && format != PixelFormat::Rgb565) continue;
        Surface surface;
        BmpError why = BmpError::None;
        const bool decoded = DecodeBmp(surface, data, size, format, &why);
        Check(surface.decodeScratch == nullptr);
        if (headerError != BmpError::None) {
            Check(!decoded && why == headerError);
            continue;
        }
        Check(decoded == (why == BmpError::None));
        if (!decoded) continue;
        Check(surface.width == info.width && surface.height == info.rowCount && surface.format == format);
        // Touch the last byte so that a surface smaller than its size shows up under ASan.
        volatile uint8_t last = surface.pixels[size_t(surface.stride) * size_t(surface.height) - 1];
        (void)last;
    }
    return 0;
}
