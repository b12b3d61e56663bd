// The drawing operations installed on surfaces: two-pixel word paths for the 16-bit copies and
// fills, vector forms of the keyed copy and of the fading-sprite blend, and the plain walk of
// plain_ops.h for everything else.
// The vector helpers pass 32-byte vectors by value; they are always inlined into functions of
// this file, so the calling convention that GCC warns about never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "graphics/divide255.h"
#include "graphics/fast_ops.h"
#include "graphics/plain_ops.h"
#include "graphics/surface.h"

// x86 processors with AVX2 get a second set of vector kernels, built for them alone and chosen
// when the format's table is looked up; the build itself targets the baseline processor.
#if defined(__x86_64__) || defined(__i386__)
#define BONKO_WIDE_VECTORS 1
#define BONKO_WIDE_TARGET [[gnu::target("avx2")]]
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

// 16-bit lanes: eight (16 bytes) or sixteen (32 bytes) pixels, or half as many two-pixel words.
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));

template <class V>
constexpr int kLanes = int(sizeof(V) / 2);
template <class V>
constexpr bool kIsWide = sizeof(V) > sizeof(U16x8);

template <class V>
BONKO_INLINE V LoadVector(const uint8_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
BONKO_INLINE void StoreVector(uint8_t* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
template <class V>
BONKO_INLINE V Splat(uint16_t x) {
    return V{} + x;
}
template <class V>
BONKO_INLINE bool AllSet(V mask) {
    uint64_t part[sizeof(V) / 8];
    std::memcpy(part, &mask, sizeof part);
    uint64_t all = ~uint64_t(0);
    for (uint64_t p : part)
        all &= p;
    return all == ~uint64_t(0);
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

// Walks exactly w pixels of a row in order: pixel(j) for a single pixel j, words(j, n) for the
// n words that hold pixels j ... j + 2n - 1.
template <class WordsFn, class PixelFn>
BONKO_INLINE void WalkRow16(RowPath path, int32_t w, WordsFn&& words, PixelFn&& pixel) {
    int32_t j = 0;
    if (path == RowPath::Pixels) {
        for (; j < w; ++j)
            pixel(j);
        return;
    }
    if (path == RowPath::SingleThenWords) pixel(j++);
    const int32_t n = (w - j) / 2;
    if (n > 0) words(j, n);
    j += 2 * n;
    if (j < w) pixel(j);
}

// Walks h rows of w pixels that all take the same path: words(i, j, n) and pixel(i, j) for row i.
// The path is decided once, outside the loop.
template <class WordsFn, class PixelFn>
BONKO_INLINE void WalkRows16(RowPath path, int32_t w, int32_t h, WordsFn&& words, PixelFn&& pixel) {
    auto rows = [&](auto fixedPath) {
        for (int32_t i = 0; i < h; ++i)
            WalkRow16(
                fixedPath, w, [&](int32_t j, int32_t n) { words(i, j, n); }, [&](int32_t j) { pixel(i, j); });
    };
    switch (path) {
        case RowPath::Words:
            return rows(std::integral_constant<RowPath, RowPath::Words>{});
        case RowPath::SingleThenWords:
            return rows(std::integral_constant<RowPath, RowPath::SingleThenWords>{});
        case RowPath::Pixels:
            return rows(std::integral_constant<RowPath, RowPath::Pixels>{});
    }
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

// [lowest, highest) byte address of a rectangle's rows.
std::pair<uintptr_t, uintptr_t> Span(const uint8_t* first, ptrdiff_t stride, int32_t h, int32_t w) {
    const uintptr_t a = uintptr_t(first), b = a + uintptr_t((h - 1) * stride);
    return {std::min(a, b), std::max(a, b) + uintptr_t(w) * 2};
}

// w and h are positive.
Rows16 RowsOf(const Surface& src, Surface& dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
              int32_t h) {
    Rows16 r{PixelAt(src, sx, sy, 2), PixelAt(dst, dx, dy, 2), src.stride, dst.stride, w, h, false};
    MergeRows(r.w, r.h, {src.stride, dst.stride});
    const auto s = Span(r.src, r.srcStride, r.h, r.w), d = Span(r.dst, r.dstStride, r.h, r.w);
    r.shareMemory = s.first < d.second && d.first < s.second;
    return r;
}

// ---- Copy

bool Copy16(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
            int32_t h) {
    if (!plain::CanDraw(src, dst)) return false;
    if (w <= 0 || h <= 0) return true;
    const Rows16 r = RowsOf(src, *dst, dx, dy, sx, sy, w, h);
    WalkRows16(
        CopyPath(r.src, r.dst, src.stride, dst->stride), r.w, r.h,
        [&](int32_t i, int32_t j, int32_t n) {
            const uint8_t* from = r.SrcRow(i) + 2 * j;
            uint8_t* to = r.DstRow(i) + 2 * j;
            const size_t bytes = size_t(n) * 4;
            if (!r.shareMemory) {
                std::memcpy(to, from, bytes);
            } else if (!WritesAhead(from, to, bytes)) {
                std::memmove(to, from, bytes);  // the same as copying the words forward
            } else {
                // The destination starts inside the source run: each word must see the words
                // written before it, as the walk in pixel order does.
                for (int32_t k = 0; k < n; ++k)
                    Store32(to + 4 * k, Load32(from + 4 * k));
            }
        },
        [&](int32_t i, int32_t j) { std::memcpy(r.DstRow(i) + 2 * j, r.SrcRow(i) + 2 * j, 2); });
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

// A vector of words of a keyed copy, as it should be stored. Seen as 16-bit lanes, comparing the
// words with copies of the key pair makes each word's upper lane the key high test and its lower
// lane the key low test (both set: the key pair test); the lanes that matched keep the
// destination.
template <class V>
BONKO_INLINE V CopyKeyedWords(const uint8_t* from, const uint8_t* to, V keyPairs) {
    const V words = LoadVector<V>(from);
    const V keep = V(words == keyPairs);
    return (words & ~keep) | (LoadVector<V>(to) & keep);
}

// n words of a keyed copy; `mayOverlap` when the source and destination rectangles share memory.
template <class V>
BONKO_INLINE void CopyKeyedRun(const uint8_t* from, uint8_t* to, int32_t n, const Keys16& k, V keyPairs,
                               bool mayOverlap) {
    constexpr int32_t kWords = kLanes<V> / 2;
    const size_t bytes = size_t(n) * 4;
    if (mayOverlap && (WritesAhead(from, to, bytes) || WritesAhead(to, from, bytes))) {
        for (int32_t i = 0; i < n; ++i)
            CopyKeyedWord(from + 4 * i, to + 4 * i, k);
        return;
    }
    if (n < kWords) {
        if constexpr (kIsWide<V>) {
            CopyKeyedRun<U16x8>(from, to, n, k, Splat<U16x8>(k.key), false);
        } else {
            for (int32_t i = 0; i < n; ++i)
                CopyKeyedWord(from + 4 * i, to + 4 * i, k);
        }
        return;
    }
    // The runs do not overlap, so drawing a word twice gives the same pixels: the last vector
    // ends at the run's end and may overlap the one before it. It is read before the others are
    // stored, since loading bytes that a store has just written in part would stall.
    const int32_t last = n - kWords;
    const V tail = CopyKeyedWords<V>(from + 4 * last, to + 4 * last, keyPairs);
    for (int32_t i = 0; i < last; i += kWords)
        StoreVector(to + 4 * i, CopyKeyedWords<V>(from + 4 * i, to + 4 * i, keyPairs));
    StoreVector(to + 4 * last, tail);
}

template <class V>
BONKO_INLINE bool CopyKeyed16Body(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                                  int32_t sy, int32_t w, int32_t h) {
    if (!plain::CanDraw(src, dst)) return false;
    if (w <= 0 || h <= 0) return true;
    const Rows16 r = RowsOf(src, *dst, dx, dy, sx, sy, w, h);
    const Keys16 keys{src.keyPacked, src.keyPair, src.keyHigh, src.keyLow};
    const V keyPairs = Splat<V>(keys.key);
    WalkRows16(
        CopyPath(r.src, r.dst, src.stride, dst->stride), r.w, r.h,
        [&](int32_t i, int32_t j, int32_t n) {
            CopyKeyedRun<V>(r.SrcRow(i) + 2 * j, r.DstRow(i) + 2 * j, n, keys, keyPairs, r.shareMemory);
        },
        [&](int32_t i, int32_t j) {
            const uint8_t* from = r.SrcRow(i) + 2 * j;
            if (plain::Pixel565::Load(from) != keys.key) std::memcpy(r.DstRow(i) + 2 * j, from, 2);
        });
    return true;
}

bool CopyKeyed16(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                 int32_t h) {
    return CopyKeyed16Body<U16x8>(src, dst, dx, dy, sx, sy, w, h);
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
            PathFor(uintptr_t(d)), w, [&](int32_t j, int32_t n) { StoreWords(d + 2 * j, pair, n); },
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

// One field of a vector of pixels: (d (255 - a) + s a) / 255, back in place. The numerator
// stays at or below 65025, so the 16-bit lanes never overflow.
template <int Shift, uint16_t Mask, class V>
BONKO_INLINE V MixField(V s, V d, uint16_t a, uint16_t na) {
    auto field = [](V v) {
        if constexpr ((0xFFFF >> Shift) == Mask) return V(v >> Shift);  // the top field
        return V((v >> Shift) & Mask);
    };
    const V t = field(s) * a + field(d) * na;
    return V(DivideBy255(t) << Shift);
}

// A vector of pixels of the AlphaKeyed blend; key pixels keep the destination.
template <class L, class V>
BONKO_INLINE V AlphaKeyedPixels(V s, V d, V isKey, uint16_t a, uint16_t na) {
    const V out = MixField<L::kRedShift, L::kRedMask>(s, d, a, na) |
                  MixField<L::kGreenShift, L::kGreenMask>(s, d, a, na) |
                  MixField<0, L::kBlueMask>(s, d, a, na);
    return (out & ~isKey) | (d & isKey);
}

template <class L, class V>
BONKO_INLINE V AlphaKeyedAt(const uint8_t* s, const uint8_t* d, V key, uint16_t a, uint16_t na) {
    const V sv = LoadVector<V>(s);
    return AlphaKeyedPixels<L>(sv, LoadVector<V>(d), V(sv == key), a, na);
}

// One row of w pixels; source and destination do not overlap.
template <class L, class V>
BONKO_INLINE void AlphaKeyedRow(const uint8_t* s, uint8_t* d, int32_t w, uint16_t key, V keys,
                                uint8_t alpha) {
    const uint16_t a = alpha, na = uint16_t(255 - alpha);
    if (w < kLanes<V>) {
        if constexpr (kIsWide<V>) {
            AlphaKeyedRow<L, U16x8>(s, d, w, key, Splat<U16x8>(key), alpha);
        } else {
            // Too short for one vector: blend a scratch copy and write back only the w pixels.
            uint8_t sBuf[sizeof(V)] = {}, dBuf[sizeof(V)] = {};
            std::memcpy(sBuf, s, size_t(w) * 2);
            std::memcpy(dBuf, d, size_t(w) * 2);
            const V out = AlphaKeyedAt<L>(sBuf, dBuf, keys, a, na);
            std::memcpy(d, &out, size_t(w) * 2);
        }
        return;
    }
    // The last vector ends at the row's end and may overlap the one before it. A blend must not
    // see its own output, so that vector is computed from the untouched pixels first and stored
    // after all the others.
    const int32_t last = w - kLanes<V>;
    const V tail = AlphaKeyedAt<L>(s + 2 * last, d + 2 * last, keys, a, na);
    for (int32_t j = 0; j < last; j += kLanes<V>) {
        const V sv = LoadVector<V>(s + 2 * j);
        const V isKey = V(sv == keys);
        if (AllSet(isKey)) continue;  // sprites are mostly key around their shape
        StoreVector(d + 2 * j, AlphaKeyedPixels<L>(sv, LoadVector<V>(d + 2 * j), isKey, a, na));
    }
    StoreVector(d + 2 * last, tail);
}

template <class P, class L, class V>
BONKO_INLINE bool BlendKeyedAlpha16Body(const Surface& src, BlendMode mode, Surface* dst, int32_t dx,
                                        int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                        uint8_t alpha) {
    if (mode != BlendMode::AlphaKeyed)
        return plain::BlendKeyedAlpha<P>(src, mode, dst, dx, dy, sx, sy, w, h, alpha);
    if (!plain::CanDraw(src, dst)) return false;
    if (w <= 0 || h <= 0) return true;
    const Rows16 r = RowsOf(src, *dst, dx, dy, sx, sy, w, h);
    // A blend must read every pixel before it is written, as the walk in pixel order does; a
    // surface blended onto itself keeps that walk.
    if (r.shareMemory) return plain::BlendKeyedAlpha<P>(src, mode, dst, dx, dy, sx, sy, w, h, alpha);
    const uint16_t key = src.keyPacked;
    const V keys = Splat<V>(key);
    for (int32_t i = 0; i < r.h; ++i)
        AlphaKeyedRow<L, V>(r.SrcRow(i), r.DstRow(i), r.w, key, keys, alpha);
    return true;
}

template <class P, class L>
bool BlendKeyedAlpha16(const Surface& src, BlendMode mode, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                       int32_t sy, int32_t w, int32_t h, uint8_t alpha) {
    return BlendKeyedAlpha16Body<P, L, U16x8>(src, mode, dst, dx, dy, sx, sy, w, h, alpha);
}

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

#if BONKO_WIDE_VECTORS
BONKO_WIDE_TARGET bool CopyKeyed16Wide(const Surface& src, Surface* dst, int32_t dx, int32_t dy, int32_t sx,
                                       int32_t sy, int32_t w, int32_t h) {
    return CopyKeyed16Body<U16x16>(src, dst, dx, dy, sx, sy, w, h);
}

template <class P, class L>
BONKO_WIDE_TARGET bool BlendKeyedAlpha16Wide(const Surface& src, BlendMode mode, Surface* dst, int32_t dx,
                                             int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                             uint8_t alpha) {
    return BlendKeyedAlpha16Body<P, L, U16x16>(src, mode, dst, dx, dy, sx, sy, w, h, alpha);
}
#endif

// ---- Tables

// A 16-bit table: the plain walk with the fast forms in place of four of its entries.
constexpr SurfaceOps Fast16(SurfaceOps ops, decltype(SurfaceOps::CopyKeyed) copyKeyed,
                            decltype(SurfaceOps::FillRect) fill,
                            decltype(SurfaceOps::BlendKeyedAlpha) blendKeyedAlpha) {
    ops.Copy = Copy16;
    ops.CopyKeyed = copyKeyed;
    ops.FillRect = fill;
    ops.BlendKeyedAlpha = blendKeyedAlpha;
    return ops;
}

constexpr SurfaceOps Fast888() {
    SurfaceOps ops = plain::kOps888;
    ops.BlendKeyedAlpha = BlendKeyedAlpha888;
    return ops;
}

using plain::Pixel444;
using plain::Pixel555;
using plain::Pixel565;

constexpr SurfaceOps kOps888 = Fast888();
constexpr SurfaceOps kOps565 = Fast16(plain::kOps565, CopyKeyed16, FillRect16<PixelFormat::Rgb565>,
                                      BlendKeyedAlpha16<Pixel565, Layout565>);
constexpr SurfaceOps kOps555 = Fast16(plain::kOps555, CopyKeyed16, FillRect16<PixelFormat::Rgb555>,
                                      BlendKeyedAlpha16<Pixel555, Layout555>);
constexpr SurfaceOps kOps444 = Fast16(plain::kOps444, CopyKeyed16, FillRect16<PixelFormat::Rgb444>,
                                      BlendKeyedAlpha16<Pixel444, Layout444>);

#if BONKO_WIDE_VECTORS
constexpr SurfaceOps kOps565Wide = Fast16(plain::kOps565, CopyKeyed16Wide, FillRect16<PixelFormat::Rgb565>,
                                          BlendKeyedAlpha16Wide<Pixel565, Layout565>);
constexpr SurfaceOps kOps555Wide = Fast16(plain::kOps555, CopyKeyed16Wide, FillRect16<PixelFormat::Rgb555>,
                                          BlendKeyedAlpha16Wide<Pixel555, Layout555>);
constexpr SurfaceOps kOps444Wide = Fast16(plain::kOps444, CopyKeyed16Wide, FillRect16<PixelFormat::Rgb444>,
                                          BlendKeyedAlpha16Wide<Pixel444, Layout444>);
#endif

}  // namespace

namespace fast {

bool HasWideVectors() {
#if BONKO_WIDE_VECTORS
    static const bool wide = [] {
        __builtin_cpu_init();  // may run before the run time has initialised the CPU model
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
#else
    return false;
#endif
}

const SurfaceOps* OpsForFormat(PixelFormat format, VectorWidth width) {
    if (width == VectorWidth::Wide) {
        if (!HasWideVectors()) return nullptr;
#if BONKO_WIDE_VECTORS
        switch (format) {
            case PixelFormat::Rgb888:
                return &kOps888;  // no vector kernels of its own
            case PixelFormat::Rgb565:
                return &kOps565Wide;
            case PixelFormat::Rgb555:
                return &kOps555Wide;
            case PixelFormat::Rgb444:
                return &kOps444Wide;
            default:
                return nullptr;
        }
#endif
    }
    switch (format) {
        case PixelFormat::Rgb888:
            return &kOps888;
        case PixelFormat::Rgb565:
            return &kOps565;
        case PixelFormat::Rgb555:
            return &kOps555;
        case PixelFormat::Rgb444:
            return &kOps444;
        default:
            return nullptr;
    }
}

}  // namespace fast

const SurfaceOps* OpsForFormat(PixelFormat format) {
    return fast::OpsForFormat(format,
                              fast::HasWideVectors() ? fast::VectorWidth::Wide : fast::VectorWidth::Narrow);
}

}  // namespace bonko
