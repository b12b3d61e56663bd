// Surface lifecycle, key colours and clipping.
#include "graphics/surface.h"

#include <climits>
#include <new>

namespace bonko {

Surface::Surface() {
    // Matches the default Rgb565 format, so a surface has drawing operations before Create or
    // SetFormat is called.
    ops = OpsForFormat(PixelFormat::Rgb565);
}

Surface::~Surface() = default;

bool Create(Surface& surface, int32_t width, int32_t height, PixelFormat format) {
    // Runs before the checks below, so a refused size or format leaves the surface without its old
    // pixels.
    if (surface.pixels) Release(surface);
    surface.width = width;
    surface.height = height;
    SetFormat(surface, format);
    if (!IsPixelFormat(format)) return false;
    // Keeps the stride within 32 bits at three bytes per pixel: 715,827,882 * 3 = 2,147,483,646.
    if (width <= 0 || height <= 0 || width > INT32_MAX / 3) return false;
    surface.stride = width * BytesPerPixel(format);
    // The product can pass 32 bits even when the stride fits: 40,000 x 40,000 pixels of 16 bits
    // take 3,200,000,000 bytes.
    const uint64_t bytes = uint64_t(uint32_t(surface.stride)) * uint64_t(uint32_t(height));
    surface.ownedPixels.reset(new (std::nothrow) uint8_t[bytes]);
    surface.pixels = surface.ownedPixels.get();
    return surface.pixels != nullptr;
}

void Release(Surface& surface) {
    surface.ownedPixels.reset();
    // A borrowed frame buffer is only forgotten here, since the reset above has nothing to free.
    surface.pixels = nullptr;
}

void SetFormat(Surface& surface, PixelFormat format) {
    surface.format = format;
    // For a value that is not a format the previous table stays, so `ops` does not become null.
    if (const SurfaceOps* ops = OpsForFormat(format)) surface.ops = ops;
}

void SetKeyColour(Surface& surface, uint8_t red, uint8_t green, uint8_t blue) {
    // The key is packed for the format held now, so the format has to be set first.
    switch (surface.format) {
        case PixelFormat::Rgb888:
            surface.keyBlue = blue;
            surface.keyGreen = green;
            surface.keyRed = red;
            break;
        case PixelFormat::Rgb565:
        case PixelFormat::Rgb555:
        case PixelFormat::Rgb444: {
            const uint16_t key = Pack16(surface.format, red, green, blue);
            surface.keyPacked = key;
            // The keyed copy tests two pixels per 32-bit word against these forms. Green (0, 255,
            // 0) in Rgb565 packs to 0x07E0, giving pair 0x07E007E0, high 0x07E00000 and low
            // 0x000007E0.
            surface.keyPair = uint32_t(key) | (uint32_t(key) << 16);
            surface.keyHigh = uint32_t(key) << 16;
            surface.keyLow = key;
            break;
        }
        default:
            break;
    }
}

bool ClipBlit(const Surface& src, const Surface* dst, int32_t& dx, int32_t& dy, int32_t& sx, int32_t& sy,
              int32_t& w, int32_t& h) {
    if (!dst) return false;
    // A surface without pixels (never created, or released) has nothing to read or write.
    if (!src.pixels || !dst->pixels) return false;

    // Negative positions: drop the columns and rows that lie before either surface.
    auto clipLow = [](int32_t& a, int32_t& b, int32_t& extent) {
        if (a < 0) {
            const int64_t cut = -int64_t(a);
            b = int32_t(b + cut);
            extent = int32_t(extent - cut);
            a = 0;
        }
    };
    if (dx < 0 || sx < 0 || dy < 0 || sy < 0) {
        // Absurd input would overflow the moves below: refuse it instead of wrapping.
        if (dx < -(1 << 30) || sx < -(1 << 30) || dy < -(1 << 30) || sy < -(1 << 30) || w < -(1 << 30) ||
            h < -(1 << 30))
            return false;
        clipLow(dx, sx, w);
        // Sees the position already moved by the call above, so overlapping cuts are not counted
        // twice: dx = -3, sx = -5, w = 20 becomes 0, -2, 17, then 2, 0, 15.
        clipLow(sx, dx, w);
        clipLow(dy, sy, h);
        clipLow(sy, dy, h);
    }

    // A position exactly on the edge passes and leaves an extent of zero or less, which the 16-bit
    // copy accepts as nothing to draw.
    if (dx > dst->width || dy > dst->height || sx > src.width || sy > src.height) return false;
    if (int64_t(dx) + w > dst->width) w = dst->width - dx;
    if (int64_t(sx) + w > src.width) w = src.width - sx;
    if (int64_t(dy) + h > dst->height) h = dst->height - dy;
    if (int64_t(sy) + h > src.height) h = src.height - sy;
    return true;
}

}  // namespace bonko

namespace bonko {

bool FillRectClipped(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t red, uint8_t green,
                     uint8_t blue) {
    if (x > surface.width || y > surface.height) return false;
    // Negative corners are clipped too, so that no caller can write before the buffer.
    if (x < 0) {
        // The right edge stays put: x = -4, w = 10 becomes x = 0, w = 6.
        w = int32_t(int64_t(w) + x);
        x = 0;
    }
    if (y < 0) {
        h = int32_t(int64_t(h) + y);
        y = 0;
    }
    if (int64_t(x) + w > surface.width) w = surface.width - x;
    if (int64_t(y) + h > surface.height) h = surface.height - y;
    if (!surface.ops || !surface.ops->FillRect) return false;
    return surface.ops->FillRect(surface, x, y, w, h, red, green, blue);
}

}  // namespace bonko
