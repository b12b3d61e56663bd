// The drawing operations installed on surfaces: two-pixel word paths for the 16-bit copies and
// fills, vector forms of the keyed copy and of the fading-sprite blend (vector_kernels.inc), and
// the plain walk of plain_ops.h for everything else.

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <utility>

#include "graphics/divide255.h"
#include "graphics/fast_ops.h"
#include "graphics/plain_ops.h"
#include "graphics/surface.h"

// x86 processors with AVX2 get a second set of vector kernels, built for them alone and chosen
// when the format's table is looked up; the build itself targets the baseline processor.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BONKO_WIDE_VECTORS 1
#else
#define BONKO_WIDE_VECTORS 0
#endif

#define BONKO_INLINE [[gnu::always_inline]] inline

namespace bonko {
namespace {

using plain::PixelAt;

// Pixels are reached through memcpy: surface buffers are plain bytes, and a 16-bit display
// surface may start at any even address.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
void Store16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}

// True when the n bytes at `to` begin inside the n bytes at `from`: a forward walk then reads
// pixels it has already written, and only a walk in the pixels' own order gives that result.
bool WritesAhead(const uint8_t* from, const uint8_t* to, size_t n) {
    const uintptr_t f = uintptr_t(from), t = uintptr_t(to);
    return t > f && t - f < n;
}

// How the pixels of a 16-bit row are walked: in 32-bit words of two pixels from the row start,
// in words after a first single pixel (row start 2 bytes past a 4-byte boundary), or one by one.
enum class RowPath { Words, SingleThenWords, Pixels };

RowPath PathFor(uintptr_t address) {
    switch (address & 3) {
        case 0:
            return RowPath::Words;
        case 2:
            return RowPath::SingleThenWords;
        default:
            return RowPath::Pixels;
    }
}

// A copy walks in words only when source and destination rows stay aligned alike on every row:
// both strides multiples of 4 and both row starts at the same offset from a 4-byte boundary.
RowPath CopyPath(const uint8_t* s, const uint8_t* d, int32_t sStride, int32_t dStride) {
    if ((sStride & 3) != 0 || (dStride & 3) != 0) return RowPath::Pixels;
    const uintptr_t sa = uintptr_t(s) & 3, da = uintptr_t(d) & 3;
    return sa == da ? PathFor(sa) : RowPath::Pixels;
}

// The parts of a row of w pixels on a path: a single first pixel (row start 2 bytes past a
// boundary), then words, then a single last pixel when one is left; or only single pixels.
struct RowSplit {
    bool pixelsOnly = false;
    bool first = false;
    int32_t words = 0;
    bool last = false;
};

constexpr RowSplit SplitRow(RowPath path, int32_t w) {
    RowSplit split;
    if (path == RowPath::Pixels) {
        split.pixelsOnly = true;
        return split;
    }
    split.first = path == RowPath::SingleThenWords && w > 0;
    const int32_t rest = w - (split.first ? 1 : 0);
    split.words = rest / 2;
    split.last = rest % 2 != 0;
    return split;
}

// Walks exactly w pixels of a row in order: pixel(j) for a single pixel j, words(j, n) for the
// n words that hold pixels j ... j + 2n - 1.
template <class WordsFn, class PixelFn>
BONKO_INLINE void WalkRow16(const RowSplit& split, int32_t w, WordsFn&& words, PixelFn&& pixel) {
    if (split.pixelsOnly) {
        for (int32_t j = 0; j < w; ++j)
            pixel(j);
        return;
    }
    if (split.first) pixel(0);
    if (split.words > 0) words(split.first ? 1 : 0, split.words);
    if (split.last) pixel(w - 1);
}

// A rectangle whose rows follow each other without a gap in every surface it touches is one
// long row: same pixels, same order, far fewer row starts (full frames). w and h are positive.
void MergeRows(int32_t& w, int32_t& h, std::initializer_list<int32_t> strides) {
    if (h == 1 || int64_t(w) * h > INT32_MAX) return;
    for (int32_t stride : strides)
        if (int64_t(w) * 2 != stride) return;
    w *= h;
    h = 1;
}

// The rows of a copy or blend between two 16-bit surfaces, taken from the surfaces once: stores
// through pixel pointers may alias any object, so the loops re-read nothing from a Surface.
struct Rows16 {
    const uint8_t* src;  // first source row
    uint8_t* dst;        // first destination row
    ptrdiff_t srcStride, dstStride;
    int32_t w, h;
    bool shareMemory;  // some source row and some destination row may overlap

    const uint8_t* SrcRow(int32_t i) const { return src + i * srcStride; }
    uint8_t* DstRow(int32_t i) const { return dst + i * dstStride; }
};

// w and h are positive.
Rows16 RowsOf(const Surface& src, Surface& dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
              int32_t h) {
    Rows16 r{PixelAt(src, sx, sy, 2), PixelAt(dst, dx, dy, 2), src.stride, dst.stride, w, h, false};
    MergeRows(r.w, r.h, {src.stride, dst.stride});
    r.shareMemory = plain::Overlap(plain::RowsSpan(r.src, r.srcStride, r.h, size_t(r.w) * 2),
                                   plain::RowsSpan(r.dst, r.dstStride, r.h, size_t(r.w) * 2));
    return r;
}

// ---- Copy

bool Copy16(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
            int32_t h) {
    if (!plain::CanDraw(src, dst)) return false;
    if (w <= 0 || h <= 0) return true;
    const Rows16 r = RowsOf(src, *dst, dx, dy, sx, sy, w, h);
    const RowSplit split = SplitRow(CopyPath(r.src, r.dst, src.stride, dst->stride), r.w);
    for (int32_t i = 0; i < r.h; ++i) {
        const uint8_t* s = r.SrcRow(i);
        uint8_t* d = r.DstRow(i);
        WalkRow16(
            split, r.w,
            [&](int32_t j, int32_t n) {
                const uint8_t* from = s + 2 * j;
                uint8_t* to = d + 2 * j;
                const size_t bytes = size_t(n) * 4;
                if (!r.shareMemory) {
                    std::memcpy(to, from, bytes);
                } else if (!WritesAhead(from, to, bytes)) {
                    std::memmove(to, from, bytes);  // the same as copying the words forward
                } else {
                    // The destination starts inside the source run: each word must see the
                    // words written before it, as the walk in pixel order does.
                    for (int32_t k = 0; k < n; ++k)
                        Store32(to + 4 * k, Load32(from + 4 * k));
                }
            },
            [&](int32_t j) { std::memcpy(d + 2 * j, s + 2 * j, 2); });
    }
    return true;
}

// ---- CopyKeyed

struct Keys16 {
    uint16_t key;
    uint32_t pair, high, low;
};

// One word of a keyed copy, as the key words decide: both pixels key (key pair), only the lower
// pixel drawn (upper half is the key: key high), only the upper drawn (key low), or both.
BONKO_INLINE void CopyKeyedWord(const uint8_t* from, uint8_t* to, const Keys16& k) {
    const uint32_t word = Load32(from);
    if (word == k.pair) return;
    if ((word & 0xFFFF0000u) == k.high) {
        Store16(to, uint16_t(word));
    } else if ((word & 0x0000FFFFu) == k.low) {
        Store16(to + 2, uint16_t(word >> 16));
    } else {
        Store32(to, word);
    }
}

inline void CopyKeyedPixel(const uint8_t* from, uint8_t* to, uint16_t key) {
    if (plain::Pixel565::Load(from) != key) std::memcpy(to, from, 2);
}

// ---- FillRect

// Writes n copies of a 32-bit word from a 4-byte aligned address. wmemset is the C library's
// word fill, tuned like its memset; a plain store loop reaches only about two thirds of that
// speed on large fills.
static_assert(sizeof(wchar_t) == 4, "the word fill relies on 32-bit wide characters");
void StoreWords(uint8_t* to, uint32_t word, int32_t n) {
    std::wmemset(reinterpret_cast<wchar_t*>(to), wchar_t(word), size_t(n));
}

template <PixelFormat F>
bool FillRect16(Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    if (!s.pixels) return false;
    if (w <= 0 || h <= 0) return true;
    uint8_t* first = PixelAt(s, x, y, 2);
    const ptrdiff_t stride = s.stride;
    MergeRows(w, h, {s.stride});
    const uint16_t colour = Pack16(F, r, g, b);
    const uint32_t pair = uint32_t(colour) * 0x10001u;
    for (int32_t i = 0; i < h; ++i) {
        uint8_t* d = first + i * stride;
        // The stride need not be a multiple of 4, so each row finds its own alignment.
        WalkRow16(
            SplitRow(PathFor(uintptr_t(d)), w), w,
            [&](int32_t j, int32_t n) { StoreWords(d + 2 * j, pair, n); },
            [&](int32_t j) { Store16(d + 2 * j, colour); });
    }
    return true;
}

// ---- BlendKeyedAlpha, mode AlphaKeyed

// Field positions of a 16-bit format. Working on the fields directly gives the same result as
// unpacking to 8 bits, blending and packing back: with c = f << k, floor((c_d (255 - a) + c_s a)
// / 255) >> k equals floor((f_d (255 - a) + f_s a) / 255).
struct Layout565 {
    static constexpr int kRedShift = 11, kGreenShift = 5;
    static constexpr uint16_t kRedMask = 0x1F, kGreenMask = 0x3F, kBlueMask = 0x1F;
};
struct Layout555 {
    static constexpr int kRedShift = 10, kGreenShift = 5;
    static constexpr uint16_t kRedMask = 0x1F, kGreenMask = 0x1F, kBlueMask = 0x1F;
};
struct Layout444 {
    static constexpr int kRedShift = 8, kGreenShift = 4;
    static constexpr uint16_t kRedMask = 0x0F, kGreenMask = 0x0F, kBlueMask = 0x0F;
};

bool BlendKeyedAlpha888(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                        int32_t sy, int32_t w, int32_t h, uint8_t alpha) {
    using P = plain::Pixel888;
    if (mode != BlendMode::AlphaKeyed)
        return plain::BlendKeyedAlpha<P>(src, mode, dst, dx, dy, sx, sy, w, h, alpha);
    if (!plain::CanDraw(src, dst)) return false;
    const unsigned a = alpha, na = 255u - alpha;
    plain::ForEachPixel<P>(
        src, *dst, dx, dy, sx, sy, w, h, [&](uint8_t* d, const uint8_t* s, int32_t, int32_t) {
            if (P::IsKey(src, s)) return;
            // All six bytes are read before any is written, as the plain walk does.
            const unsigned s0 = s[0], s1 = s[1], s2 = s[2], d0 = d[0], d1 = d[1], d2 = d[2];
            d[0] = uint8_t(DivideBy255(d0 * na + s0 * a));
            d[1] = uint8_t(DivideBy255(d1 * na + s1 * a));
            d[2] = uint8_t(DivideBy255(d2 * na + s2 * a));
        });
    return true;
}

constexpr SurfaceOps Fast888() {
    SurfaceOps ops = plain::kOps888;
    ops.BlendKeyedAlpha = BlendKeyedAlpha888;
    return ops;
}
constexpr SurfaceOps kOps888 = Fast888();

namespace narrow {
using Vec = uint16_t __attribute__((vector_size(16)));
#define BONKO_KERNEL_TARGET
#define BONKO_KERNEL_WIDE 0
#include "graphics/vector_kernels.inc"
#undef BONKO_KERNEL_TARGET
#undef BONKO_KERNEL_WIDE
}  // namespace narrow

#if BONKO_WIDE_VECTORS
namespace wide {
using Vec = uint16_t __attribute__((vector_size(32)));
#define BONKO_KERNEL_TARGET [[gnu::target("avx2")]]
#define BONKO_KERNEL_WIDE 1
#include "graphics/vector_kernels.inc"
#undef BONKO_KERNEL_TARGET
#undef BONKO_KERNEL_WIDE
}  // namespace wide
#endif

}  // namespace

namespace fast {

bool HasWideVectors() {
#if BONKO_WIDE_VECTORS
    // __builtin_cpu_supports also asks whether the system saves the wide registers.
    static const bool supported = [] {
        __builtin_cpu_init();  // may run before the run time has initialised the CPU model
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
#else
    return false;
#endif
}

const SurfaceOps* OpsForFormat(PixelFormat format, VectorWidth width) {
    if (width == VectorWidth::Wide) {
#if BONKO_WIDE_VECTORS
        // Rgb888 has no vector kernels of its own and shares the narrow table.
        if (HasWideVectors())
            return plain::PickForFormat(format, kOps888, wide::kOps565, wide::kOps555, wide::kOps444);
#endif
        return nullptr;
    }
    return plain::PickForFormat(format, kOps888, narrow::kOps565, narrow::kOps555, narrow::kOps444);
}

}  // namespace fast

const SurfaceOps* OpsForFormat(PixelFormat format) {
    return fast::OpsForFormat(format,
                              fast::HasWideVectors() ? fast::VectorWidth::Wide : fast::VectorWidth::Narrow);
}

}  // namespace bonko
