// The plain pixel-by-pixel walk of the nine drawing operations: the reference every fast form is
// tested against, and the implementation of the operations that need no fast form. Internal to
// the graphics layer and its tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "graphics/surface.h"

namespace bonko::plain {

// [lowest, highest) byte address of `rows` rows of `rowBytes` bytes from `first`, `stride` apart
// (a negative stride runs upwards). rows is positive.
inline std::pair<uintptr_t, uintptr_t> RowsSpan(const uint8_t* first, ptrdiff_t stride, int32_t rows,
                                                size_t rowBytes) {
    const uintptr_t a = uintptr_t(first), b = a + uintptr_t((rows - 1) * stride);
    return {std::min(a, b), std::max(a, b) + rowBytes};
}

// True when some byte of the one set of rows lies among the other's.
inline bool Overlap(std::pair<uintptr_t, uintptr_t> a, std::pair<uintptr_t, uintptr_t> b) {
    return a.first < b.second && b.first < a.second;
}

// Access to one pixel of a format: read its channels, write channels back, compare with the key.
template <PixelFormat F>
struct Pixel16 {
    static constexpr int kBytes = 2;
    static uint16_t Load(const uint8_t* p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    static void Store(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
    static Rgb Read(const uint8_t* p) { return Unpack16(F, Load(p)); }
    static void Write(uint8_t* p, unsigned r, unsigned g, unsigned b) { Store(p, Pack16(F, r, g, b)); }
    static bool IsKey(const Surface& s, const uint8_t* p) { return Load(p) == s.keyPacked; }
    static void CopyPixel(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 2); }
};

struct Pixel888 {
    static constexpr int kBytes = 3;
    static Rgb Read(const uint8_t* p) { return {p[2], p[1], p[0]}; }
    static void Write(uint8_t* p, unsigned r, unsigned g, unsigned b) {
        p[0] = uint8_t(b);
        p[1] = uint8_t(g);
        p[2] = uint8_t(r);
    }
    static bool IsKey(const Surface& s, const uint8_t* p) {
        return p[0] == s.keyBlue && p[1] == s.keyGreen && p[2] == s.keyRed;
    }
    static void CopyPixel(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); }
};

using Pixel565 = Pixel16<PixelFormat::Rgb565>;
using Pixel555 = Pixel16<PixelFormat::Rgb555>;
using Pixel444 = Pixel16<PixelFormat::Rgb444>;

// The guard every two-surface operation starts with. A surface without pixels has nothing to
// read or write, so it is refused like an absent destination rather than dereferenced.
inline bool CanDraw(const Surface& src, const Surface* dst) {
    return dst && src.pixels && dst->pixels;
}

// Address of pixel (x, y); the multiplication by the stride happens once per row.
inline const uint8_t* PixelAt(const Surface& s, int32_t x, int32_t y, int bytes) {
    return s.pixels + ptrdiff_t(y) * s.stride + ptrdiff_t(x) * bytes;
}
inline uint8_t* PixelAt(Surface& s, int32_t x, int32_t y, int bytes) {
    return s.pixels + ptrdiff_t(y) * s.stride + ptrdiff_t(x) * bytes;
}

// Calls f(dstPixel, srcPixel, j, i) for every pixel of a w x h rectangle, in row order.
template <class P, class F>
void ForEachPixel(const Surface& src, Surface& dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                  int32_t h, F&& f) {
    if (w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* s = PixelAt(src, sx, sy + i, P::kBytes);
        uint8_t* d = PixelAt(dst, dx, dy + i, P::kBytes);
        for (int32_t j = 0; j < w; ++j, s += P::kBytes, d += P::kBytes)
            f(d, s, j, i);
    }
}

template <class P, class F>
void ForEachRectPixel(Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, F&& f) {
    if (w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < h; ++i) {
        uint8_t* p = PixelAt(s, x, y + i, P::kBytes);
        for (int32_t j = 0; j < w; ++j, p += P::kBytes)
            f(p);
    }
}

template <class P>
bool Copy(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
          int32_t h) {
    if (!CanDraw(src, dst)) return false;
    ForEachPixel<P>(src, *dst, dx, dy, sx, sy, w, h,
                    [](uint8_t* d, const uint8_t* s, int32_t, int32_t) { P::CopyPixel(d, s); });
    return true;
}

template <class P>
bool CopyKeyed(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
               int32_t h) {
    if (!CanDraw(src, dst)) return false;
    ForEachPixel<P>(src, *dst, dx, dy, sx, sy, w, h, [&src](uint8_t* d, const uint8_t* s, int32_t, int32_t) {
        if (!P::IsKey(src, s)) P::CopyPixel(d, s);
    });
    return true;
}

template <class P>
bool FillRect(Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    if (!s.pixels) return false;
    ForEachRectPixel<P>(s, x, y, w, h, [&](uint8_t* p) { P::Write(p, r, g, b); });
    return true;
}

template <class P>
bool TintRect(Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b,
              uint8_t alpha) {
    if (!s.pixels) return false;
    const unsigned a = alpha, na = 255u - alpha;
    ForEachRectPixel<P>(s, x, y, w, h, [&](uint8_t* p) {
        const Rgb c = P::Read(p);
        P::Write(p, (r * a + c.r * na) / 255, (g * a + c.g * na) / 255, (b * a + c.b * na) / 255);
    });
    return true;
}

// The per-channel formulas of the blend modes; a is the constant or the plane alpha.
inline unsigned Channel(BlendMode mode, unsigned d, unsigned s, unsigned a) {
    switch (mode) {
        case BlendMode::Add:
        case BlendMode::AddKeyed:
            return std::min(d + s, 255u);
        case BlendMode::Subtract:
        case BlendMode::SubtractKeyed:
            return d > s ? d - s : 0;
        case BlendMode::Multiply:
        case BlendMode::MultiplyKeyed:
            return d * s / 255;
        case BlendMode::Alpha:
        case BlendMode::AlphaKeyed:
            return (d * (255 - a) + s * a) / 255;
        case BlendMode::AddAlphaPlane:
        case BlendMode::AddScaled:
        case BlendMode::AddScaledKeyed:
            return std::min(d + s * a / 255, 255u);
        case BlendMode::AlphaPlane:
            return (s * a + d * (255 - a)) / 255;
    }
    return d;
}

template <class P>
void BlendPixel(BlendMode mode, uint8_t* d, const uint8_t* s, unsigned a) {
    const Rgb dc = P::Read(d), sc = P::Read(s);
    P::Write(d, Channel(mode, dc.r, sc.r, a), Channel(mode, dc.g, sc.g, a), Channel(mode, dc.b, sc.b, a));
}

// The walk the blends share: refuse what cannot be drawn, draw nothing for a mode the operation
// does not accept, otherwise blend every pixel (key pixels left out when Keyed) with the alpha
// that alphaAt(j, i) gives for it.
template <class P, bool Keyed, class AlphaAt>
bool BlendWalk(const Surface& src, BlendMode mode, std::initializer_list<BlendMode> accepted, Surface* dst,
               int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h, AlphaAt&& alphaAt) {
    if (!CanDraw(src, dst)) return false;
    if (std::find(accepted.begin(), accepted.end(), mode) == accepted.end()) return true;
    ForEachPixel<P>(src, *dst, dx, dy, sx, sy, w, h, [&](uint8_t* d, const uint8_t* s, int32_t j, int32_t i) {
        if (Keyed && P::IsKey(src, s)) return;
        BlendPixel<P>(mode, d, s, alphaAt(j, i));
    });
    return true;
}

inline unsigned NoAlpha(int32_t, int32_t) {
    return 0;
}

template <class P>
bool Blend(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
           int32_t w, int32_t h) {
    return BlendWalk<P, false>(src, mode, {BlendMode::Add, BlendMode::Subtract, BlendMode::Multiply}, dst, dx,
                               dy, sx, sy, w, h, NoAlpha);
}

template <class P>
bool BlendKeyed(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                int32_t sy, int32_t w, int32_t h) {
    return BlendWalk<P, true>(src, mode,
                              {BlendMode::AddKeyed, BlendMode::SubtractKeyed, BlendMode::MultiplyKeyed}, dst,
                              dx, dy, sx, sy, w, h, NoAlpha);
}

template <class P>
bool BlendAlpha(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                int32_t sy, int32_t w, int32_t h, uint8_t alpha) {
    return BlendWalk<P, false>(src, mode, {BlendMode::Alpha, BlendMode::AddScaled}, dst, dx, dy, sx, sy, w, h,
                               [alpha](int32_t, int32_t) { return unsigned(alpha); });
}

template <class P>
bool BlendKeyedAlpha(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                     int32_t sy, int32_t w, int32_t h, uint8_t alpha) {
    return BlendWalk<P, true>(src, mode, {BlendMode::AlphaKeyed, BlendMode::AddScaledKeyed}, dst, dx, dy, sx,
                              sy, w, h, [alpha](int32_t, int32_t) { return unsigned(alpha); });
}

template <class P>
bool BlendAlphaPlane(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                     int32_t sy, int32_t w, int32_t h) {
    if (!src.alphaPlane) return false;
    return BlendWalk<P, false>(
        src, mode, {BlendMode::AddAlphaPlane, BlendMode::AlphaPlane}, dst, dx, dy, sx, sy, w, h,
        [&src, sx, sy](int32_t j, int32_t i) {
            return unsigned(src.alphaPlane[ptrdiff_t(sy + i) * src.alphaStride + sx + j]);
        });
}

// P gives the channel layout; CopyP the pixel size for the copies, which do not depend on the
// layout (the three 16-bit formats share 5-6-5's).
template <class P, class CopyP>
constexpr SurfaceOps MakeOps() {
    return {Copy<CopyP>,   CopyKeyed<CopyP>,   FillRect<P>,   TintRect<P>,       Blend<P>,
            BlendAlpha<P>, BlendAlphaPlane<P>, BlendKeyed<P>, BlendKeyedAlpha<P>};
}

inline constexpr SurfaceOps kOps888 = MakeOps<Pixel888, Pixel888>();
inline constexpr SurfaceOps kOps565 = MakeOps<Pixel565, Pixel565>();
inline constexpr SurfaceOps kOps555 = MakeOps<Pixel555, Pixel565>();
inline constexpr SurfaceOps kOps444 = MakeOps<Pixel444, Pixel565>();

// The one of four tables, one per format, that belongs to `format`; null for values that are
// not formats.
inline const SurfaceOps* PickForFormat(PixelFormat format, const SurfaceOps& rgb888, const SurfaceOps& rgb565,
                                       const SurfaceOps& rgb555, const SurfaceOps& rgb444) {
    switch (format) {
        case PixelFormat::Rgb888:
            return &rgb888;
        case PixelFormat::Rgb565:
            return &rgb565;
        case PixelFormat::Rgb555:
            return &rgb555;
        case PixelFormat::Rgb444:
            return &rgb444;
        default:
            return nullptr;
    }
}

// The plain table of a format; null for values that are not formats.
inline const SurfaceOps* OpsForFormat(PixelFormat format) {
    return PickForFormat(format, kOps888, kOps565, kOps555, kOps444);
}

}  // namespace bonko::plain
