// Surface: an image in memory in one pixel format, with its key colour and the format's nine
// drawing operations; ClipBlit, the clipping every copy and blend goes through.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/pixel_format.h"

namespace bonko {

struct Surface;

// Modes of the blend operations; each operation accepts only its own modes and draws nothing
// (still answering true) for the others.
enum class BlendMode : int32_t {
    Add = 1,
    AddKeyed = 2,
    Subtract = 3,
    SubtractKeyed = 4,
    Multiply = 5,
    MultiplyKeyed = 6,
    Alpha = 7,
    AlphaKeyed = 8,
    AddAlphaPlane = 9,
    AddScaled = 10,
    AddScaledKeyed = 11,
    AlphaPlane = 12,
};

// The nine drawing operations of one format. They do no clipping and no conversion: callers clip
// with ClipBlit or FillRectClipped, and source and destination share the format. The source is
// the surface whose table is called.
struct SurfaceOps {
    bool (*Copy)(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                 int32_t h);
    bool (*CopyKeyed)(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                      int32_t w, int32_t h);
    bool (*FillRect)(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g,
                     uint8_t b);
    bool (*TintRect)(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g,
                     uint8_t b, uint8_t alpha);
    bool (*Blend)(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                  int32_t sy, int32_t w, int32_t h);
    bool (*BlendAlpha)(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                       int32_t sy, int32_t w, int32_t h, uint8_t alpha);
    bool (*BlendAlphaPlane)(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy,
                            int32_t sx, int32_t sy, int32_t w, int32_t h);
    bool (*BlendKeyed)(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                       int32_t sy, int32_t w, int32_t h);
    bool (*BlendKeyedAlpha)(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy,
                            int32_t sx, int32_t sy, int32_t w, int32_t h, uint8_t alpha);
};

// The operation table of a format; null for values that are not formats.
const SurfaceOps* OpsForFormat(PixelFormat format);

struct Surface {
    Surface();
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    PixelFormat format = PixelFormat::Rgb565;
    std::unique_ptr<uint8_t[]> decodeScratch;       // intermediate 24-bit image, only while decoding
    uint8_t* pixels = nullptr;                      // stride * height bytes, row 0 at the top
    const uint8_t* alphaPlane = nullptr;            // not owned; read only by BlendAlphaPlane
    uint8_t keyBlue = 0, keyGreen = 0, keyRed = 0;  // key of Rgb888 surfaces
    uint16_t keyPacked = 0;                         // key of 16-bit surfaces, in their packing
    uint32_t keyPair = 0;                           // keyPacked in both halves
    uint32_t keyHigh = 0;                           // keyPacked in the upper half only
    uint32_t keyLow = 0;                            // keyPacked in the lower half only
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t alphaStride = 0;
    const SurfaceOps* ops = nullptr;

    // The buffer `pixels` points into when the surface owns it. The display surface instead
    // borrows the frame buffer: `pixels` set, `ownedPixels` empty.
    std::unique_ptr<uint8_t[]> ownedPixels;

    bool HasPixels() const { return pixels != nullptr; }
};

// Releases old pixels, stores the size, installs the format and allocates stride * height bytes
// (not cleared). False, with no pixels, for an allocation failure or a value that is not a format.
bool Create(Surface& surface, int32_t width, int32_t height, PixelFormat format);
// Frees the pixels; size, stride, format and key stay.
void Release(Surface& surface);
// Stores the value and, for the four formats, installs their operations. Pixels are not converted.
void SetFormat(Surface& surface, PixelFormat format);
// Sets the key in the surface's own form; no effect for a value that is not a format.
void SetKeyColour(Surface& surface, uint8_t red, uint8_t green, uint8_t blue);

// Clips a copy of w x h pixels from (sx, sy) of `src` to (dx, dy) of `dst`; false means draw
// nothing. Right and bottom edges are clipped by reducing w and h. A negative position is
// clipped as well, moving the other position by the same amount, so that no operation ever
// touches pixels outside either surface.
bool ClipBlit(const Surface& src, const Surface* dst, int32_t& dx, int32_t& dy, int32_t& sx, int32_t& sy,
              int32_t& w, int32_t& h);

}  // namespace bonko

namespace bonko {

// The fill the game uses: clips the right and bottom edges like ClipBlit, then FillRect.
// False when (x, y) lies beyond the surface.
bool FillRectClipped(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t red, uint8_t green,
                     uint8_t blue);

}  // namespace bonko
