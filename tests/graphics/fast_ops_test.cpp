// The fast drawing operations against the plain pixel-by-pixel walk: bit-identical results on
// random rectangles, alignments, strides, key densities and overlaps, in every format and at
// every vector width; the exact division by 255 over its whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/divide255.h"
#include "graphics/fast_ops.h"
#include "graphics/plain_ops.h"
#include "tests/graphics/pixels.h"

namespace bonko {
namespace {

TEST(DivideBy255, IsExactOverTheBlendRange) {
    for (uint32_t x = 0; x <= 255 * 255; ++x)
        ASSERT_EQ(DivideBy255(x), x / 255) << x;
}

std::vector<fast::VectorWidth> Widths() {
    std::vector<fast::VectorWidth> widths = {fast::VectorWidth::Narrow};
    if (fast::HasWideVectors()) widths.push_back(fast::VectorWidth::Wide);
    return widths;
}

const char* Name(fast::VectorWidth w) {
    return w == fast::VectorWidth::Wide ? "wide" : "narrow";
}

TEST(FastOps, TheInstalledTableIsTheWidestThisProcessorRuns) {
    const auto widest = fast::HasWideVectors() ? fast::VectorWidth::Wide : fast::VectorWidth::Narrow;
    for (PixelFormat f : test::kAllFormats)
        EXPECT_EQ(OpsForFormat(f), fast::OpsForFormat(f, widest));
    EXPECT_EQ(fast::OpsForFormat(PixelFormat(3), fast::VectorWidth::Narrow), nullptr);
}

// A surface on memory of its own making, like the display surface: the pixels may start at any
// byte offset and rows may carry padding. The allocation ends exactly at the last row, so reading
// past it is caught by AddressSanitizer.
struct Canvas {
    std::unique_ptr<uint8_t[]> memory;
    size_t bytes = 0;
    Surface surface;

    Canvas(PixelFormat f, int w, int h, int offset, int padding) {
        const int stride = w * BytesPerPixel(f) + padding;
        bytes = size_t(offset) + size_t(stride) * h;
        memory.reset(new uint8_t[bytes]);
        SetFormat(surface, f);
        surface.pixels = memory.get() + offset;
        surface.width = w;
        surface.height = h;
        surface.stride = stride;
    }
    ~Canvas() { surface.pixels = nullptr; }  // borrowed memory, not freed by the surface
    std::vector<uint8_t> Bytes() const { return {memory.get(), memory.get() + bytes}; }
    void Restore(const std::vector<uint8_t>& b) { std::copy(b.begin(), b.end(), memory.get()); }
};

enum class Op { Copy, CopyKeyed, FillRect, AlphaKeyed, AddScaledKeyed, WrongMode };
constexpr Op kOps[] = {Op::Copy,       Op::CopyKeyed,      Op::FillRect,
                       Op::AlphaKeyed, Op::AddScaledKeyed, Op::WrongMode};
const char* Name(Op op) {
    static const char* names[] = {"Copy",       "CopyKeyed",      "FillRect",
                                  "AlphaKeyed", "AddScaledKeyed", "WrongMode"};
    return names[int(op)];
}

struct Call {
    Op op;
    int32_t dx, dy, sx, sy, w, h;
    uint8_t alpha, r, g, b;
};

bool Run(const SurfaceOps& ops, const Call& c, const Surface& src, Surface& dst) {
    switch (c.op) {
        case Op::Copy:
            return ops.Copy(src, &dst, c.dx, c.dy, c.sx, c.sy, c.w, c.h);
        case Op::CopyKeyed:
            return ops.CopyKeyed(src, &dst, c.dx, c.dy, c.sx, c.sy, c.w, c.h);
        case Op::FillRect:
            return ops.FillRect(dst, c.dx, c.dy, c.w, c.h, c.r, c.g, c.b);
        case Op::AlphaKeyed:
            return ops.BlendKeyedAlpha(src, BlendMode::AlphaKeyed, &dst, c.dx, c.dy, c.sx, c.sy, c.w, c.h,
                                       c.alpha);
        case Op::AddScaledKeyed:
            return ops.BlendKeyedAlpha(src, BlendMode::AddScaledKeyed, &dst, c.dx, c.dy, c.sx, c.sy, c.w, c.h,
                                       c.alpha);
        case Op::WrongMode:
            return ops.BlendKeyedAlpha(src, BlendMode::Alpha, &dst, c.dx, c.dy, c.sx, c.sy, c.w, c.h,
                                       c.alpha);
    }
    return false;
}

// Random bytes, then the key written over none, about half, or all of the pixels.
void Paint(Surface& s, std::mt19937& rng, int keyShare) {
    const int bpp = BytesPerPixel(s.format);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width * bpp; ++x)
            s.pixels[ptrdiff_t(y) * s.stride + x] = uint8_t(rng());
    const uint32_t key = s.format == PixelFormat::Rgb888
                             ? uint32_t(s.keyBlue | s.keyGreen << 8 | s.keyRed << 16)
                             : s.keyPacked;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const bool makeKey = keyShare == 2 || (keyShare == 1 && rng() % 2 == 0);
            if (makeKey)
                test::Set(s, x, y, key);
            else if (test::Get(s, x, y) == key)
                test::Set(s, x, y, key ^ 1);
        }
}

// Runs the call with the fast table and with the plain walk on the same memory and compares every
// byte of it: the same result inside the rectangle, and nothing changed outside it.
void ExpectSameAsPlain(const SurfaceOps& fastOps, const SurfaceOps& plainOps, const Call& c, Canvas& src,
                       Canvas* dstCanvas, const std::string& what) {
    Canvas& dst = dstCanvas ? *dstCanvas : src;
    const auto srcBefore = src.Bytes(), dstBefore = dst.Bytes();
    const bool plainResult = Run(plainOps, c, src.surface, dst.surface);
    const auto wantSrc = src.Bytes(), wantDst = dst.Bytes();
    src.Restore(srcBefore);
    dst.Restore(dstBefore);
    ASSERT_EQ(Run(fastOps, c, src.surface, dst.surface), plainResult) << what;
    ASSERT_EQ(dst.Bytes(), wantDst) << what;
    if (dstCanvas) {
        ASSERT_EQ(src.Bytes(), srcBefore) << what;  // the source is only read
        // The plain walk itself touches only the rectangle; check that once more on the result.
        const int bpp = BytesPerPixel(dst.surface.format);
        const uint8_t* base = dst.surface.pixels;
        for (size_t i = 0; i < dst.bytes; ++i) {
            const ptrdiff_t at = ptrdiff_t(i) - (base - dst.memory.get());
            const bool inRect =
                at >= 0 && at / dst.surface.stride >= c.dy && at / dst.surface.stride < c.dy + c.h &&
                at % dst.surface.stride >= c.dx * bpp && at % dst.surface.stride < (c.dx + c.w) * bpp;
            if (!inRect) {
                ASSERT_EQ(wantDst[i], dstBefore[i]) << what << " byte " << i;
            }
        }
    }
}

std::string Describe(PixelFormat f, fast::VectorWidth width, const Call& c, int keyShare,
                     const char* layout) {
    return std::string(Name(c.op)) + " format " + std::to_string(int(f)) + " " + Name(width) + " " + layout +
           " rect " + std::to_string(c.dx) + "," + std::to_string(c.dy) + " from " + std::to_string(c.sx) +
           "," + std::to_string(c.sy) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " alpha " +
           std::to_string(c.alpha) + " keys " + std::to_string(keyShare);
}

TEST(FastOps, MatchThePlainWalkOnRandomRectanglesAlignmentsAndKeys) {
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
    for (fast::VectorWidth width : Widths()) {
        for (PixelFormat f : test::kAllFormats) {
            const SurfaceOps& fastOps = *fast::OpsForFormat(f, width);
            const SurfaceOps& plainOps = *plain::OpsForFormat(f);
            for (int round = 0; round < 1500; ++round) {
                const int bpp = BytesPerPixel(f);
                // Odd widths give strides that are not multiples of 4; offsets and padding move
                // the row starts to every position around a 4-byte boundary.
                Canvas src(f, pick(1, 90), pick(1, 6), pick(0, 3), bpp * pick(0, 1));
                Canvas dst(f, pick(1, 90), pick(1, 6), pick(0, 3), bpp * pick(0, 1));
                SetKeyColour(src.surface, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
                const int keyShare = round % 3;
                Paint(src.surface, rng, keyShare);
                Paint(dst.surface, rng, 0);
                Call c{kOps[round % 6], 0, 0, 0, 0, 0, 0, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()),
                       uint8_t(rng())};
                if (round % 17 == 0) c.alpha = round % 2 ? 255 : 0;
                const int maxW = std::min(src.surface.width, dst.surface.width);
                const int maxH = std::min(src.surface.height, dst.surface.height);
                c.w = round % 29 == 0 ? pick(-2, 0) : pick(1, maxW);
                c.h = round % 31 == 0 ? pick(-1, 0) : pick(1, maxH);
                const int w = std::max(c.w, 0), h = std::max(c.h, 0);
                c.dx = pick(0, dst.surface.width - w);
                c.dy = pick(0, dst.surface.height - h);
                c.sx = pick(0, src.surface.width - w);
                c.sy = pick(0, src.surface.height - h);
                ExpectSameAsPlain(fastOps, plainOps, c, src, &dst,
                                  Describe(f, width, c, keyShare, "two surfaces"));
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Full-width rectangles of surfaces without row padding take the long-row path.
TEST(FastOps, MatchThePlainWalkOnWholeSurfaces) {
    std::mt19937 rng(7);
    for (fast::VectorWidth width : Widths()) {
        for (PixelFormat f : test::kAllFormats) {
            for (Op op : kOps) {
                for (int w : {1, 2, 7, 16, 33, 240}) {
                    Canvas src(f, w, 5, 0, 0), dst(f, w, 5, int(rng() % 2) * 2, 0);
                    SetKeyColour(src.surface, 0, 255, 0);
                    Paint(src.surface, rng, 1);
                    Paint(dst.surface, rng, 0);
                    const Call c{op, 0, 0, 0, 0, w, 5, 77, 1, 2, 3};
                    ExpectSameAsPlain(*fast::OpsForFormat(f, width), *plain::OpsForFormat(f), c, src, &dst,
                                      Describe(f, width, c, 1, "whole"));
                }
            }
        }
    }
}

// Source and destination in one surface, the rectangles overlapping in every direction: the walk
// in pixel order decides what each pixel reads.
TEST(FastOps, MatchThePlainWalkWhenSourceAndDestinationShareASurface) {
    std::mt19937 rng(99);
    auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
    for (fast::VectorWidth width : Widths()) {
        for (PixelFormat f : test::kAllFormats) {
            for (int round = 0; round < 600; ++round) {
                Canvas one(f, pick(8, 70), pick(1, 5), pick(0, 3), 0);
                SetKeyColour(one.surface, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
                const int keyShare = round % 3;
                Paint(one.surface, rng, keyShare);
                Call c{kOps[round % 6], 0, 0, 0, 0, 0, 0, uint8_t(rng()), 9, 9, 9};
                c.w = pick(1, one.surface.width);
                c.h = pick(1, one.surface.height);
                c.dx = pick(0, one.surface.width - c.w);
                c.sx = pick(0, one.surface.width - c.w);
                c.dy = pick(0, one.surface.height - c.h);
                c.sy = round % 2 ? c.dy : pick(0, one.surface.height - c.h);
                ExpectSameAsPlain(*fast::OpsForFormat(f, width), *plain::OpsForFormat(f), c, one, nullptr,
                                  Describe(f, width, c, keyShare, "one surface"));
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Every destination value against every source value, field by field, at every alpha: the fast
// fading blend is the formula itself, not an approximation of it.
TEST(FastOps, AlphaKeyedBlendIsExactForEveryInputAndAlpha) {
    for (fast::VectorWidth width : Widths()) {
        for (PixelFormat f : test::kAllFormats) {
            // Pixel k combines the k-th pair of values of each channel: 4096 pairs cover every
            // pair of 6-bit (or narrower) fields, 65536 every pair of bytes.
            const int n = f == PixelFormat::Rgb888 ? 65536 : 4096;
            Surface src, dst, want;
            ASSERT_TRUE(Create(src, n, 1, f));
            ASSERT_TRUE(Create(dst, n, 1, f));
            ASSERT_TRUE(Create(want, n, 1, f));
            SetKeyColour(src, 1, 2, 3);
            for (int k = 0; k < n; ++k) {
                const int lo = k % 256, hi = k / 256;                // bytes
                const int lo6 = (k % 64) << 2, hi6 = (k / 64) << 2;  // 6-bit fields, shifted up
                const int lo5 = (k % 32) << 3, hi5 = ((k / 32) % 32) << 3;
                if (f == PixelFormat::Rgb888) {
                    test::Set(src, k, 0, test::Packed(f, uint8_t(lo), uint8_t(hi), uint8_t(lo ^ hi)));
                    test::Set(dst, k, 0, test::Packed(f, uint8_t(hi), uint8_t(lo), uint8_t(255 - lo)));
                } else {
                    test::Set(src, k, 0, test::Packed(f, uint8_t(lo5), uint8_t(lo6), uint8_t(hi5)));
                    test::Set(dst, k, 0, test::Packed(f, uint8_t(hi5), uint8_t(hi6), uint8_t(lo5)));
                }
            }
            // The key must not hide any pair: move it to a value no source pixel has.
            for (uint8_t r = 1;; ++r) {
                SetKeyColour(src, r, 2, 3);
                bool used = false;
                for (int k = 0; k < n && !used; ++k)
                    used = test::Get(src, k, 0) == test::Packed(f, r, 2, 3);
                if (!used || r == 255) break;
            }
            std::vector<uint8_t> below(dst.pixels, dst.pixels + dst.stride);
            for (int alpha = 0; alpha < 256; ++alpha) {
                std::copy(below.begin(), below.end(), dst.pixels);
                std::copy(below.begin(), below.end(), want.pixels);
                plain::OpsForFormat(f)->BlendKeyedAlpha(src, BlendMode::AlphaKeyed, &want, 0, 0, 0, 0, n, 1,
                                                        uint8_t(alpha));
                fast::OpsForFormat(f, width)->BlendKeyedAlpha(src, BlendMode::AlphaKeyed, &dst, 0, 0, 0, 0, n,
                                                              1, uint8_t(alpha));
                ASSERT_EQ(std::memcmp(dst.pixels, want.pixels, size_t(dst.stride)), 0)
                    << "format " << int(f) << " " << Name(width) << " alpha " << alpha;
            }
        }
    }
}

}  // namespace
}  // namespace bonko
