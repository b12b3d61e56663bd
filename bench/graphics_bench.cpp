// Speed of the drawing operations on Rgb565 data against memcpy, memset and SDL2's blitter, timed
// in the same run: a table of the medians of the repetitions, then one RATIO line per comparison,
// the median over the repetition rounds of ours / peer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/rounds.h"
#include "graphics/fast_ops.h"
#include "graphics/plain_ops.h"
#include "graphics/screen.h"
#include "graphics/surface.h"

namespace bonko {
namespace {

// Two bytes per pixel. The whole-frame memcpy, memset and comparison treat a frame as one block of
// this size, which relies on rows without padding.
constexpr int kFrameW = kScreenWidth, kFrameH = kScreenHeight, kFrameBytes = kFrameW * kFrameH * 2;
constexpr int kSprite = 70;
constexpr int kSpriteX = 84, kSpriteY = 124;  // a word-aligned spot inside the frame
constexpr uint8_t kAlpha = 128;

// A fixed seed gives the same bytes on every run, so timings and mismatch counts refer to the same
// picture. Padding within the stride is filled too.
void FillRandom(Surface& s, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < s.stride * s.height; ++i)
        s.pixels[i] = uint8_t(rng());
}

// A filled disc on the key green covering half of the 70 x 70 square, shaded so that its pixels
// differ from each other.
void DrawDiscSprite(Surface& s) {
    // Half of 70 x 70 is 2450 pixels, so the radius is sqrt(2450 / pi), about 27.9, and the disc
    // fits inside the square.
    const double radius = std::sqrt(kSprite * kSprite / 2.0 / std::numbers::pi);
    for (int y = 0; y < kSprite; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(s.pixels + y * s.stride);
        for (int x = 0; x < kSprite; ++x) {
            // Distances are taken from pixel centres: x = 0 gives -34.5 and x = 69 gives 34.5,
            // which keeps the disc symmetric.
            const double ex = x + 0.5 - kSprite / 2.0, ey = y + 0.5 - kSprite / 2.0;
            const bool inside = ex * ex + ey * ey < radius * radius;
            // Green peaks at 60 + 2 * 69 = 198, well short of the key's 255, so no disc pixel
            // turns into a key pixel.
            row[x] = inside ? Pack565(200 - x, 60 + 2 * y, 40 + x + y) : Pack565(0, 255, 0);
        }
    }
}

// The SDL surfaces borrow the pixels of back and sprite. The destructor body runs before the
// members are destroyed, so the wrappers go first.
struct Scene {
    Surface frameSrc, frameDst, sprite, back;
    SDL_Surface* sdlBack = nullptr;
    SDL_Surface* sdlKey = nullptr;       // colour key
    SDL_Surface* sdlKeyRle = nullptr;    // colour key, run-length encoded
    SDL_Surface* sdlAlphaRle = nullptr;  // colour key, alpha 128, run-length encoded
    int keyPixels = 0;

    Scene() {
        Create(frameSrc, kFrameW, kFrameH, PixelFormat::Rgb565);
        Create(frameDst, kFrameW, kFrameH, PixelFormat::Rgb565);
        Create(back, kFrameW, kFrameH, PixelFormat::Rgb565);
        Create(sprite, kSprite, kSprite, PixelFormat::Rgb565);
        FillRandom(frameSrc, 1);
        FillRandom(frameDst, 2);
        FillRandom(back, 3);
        DrawDiscSprite(sprite);
        // The key has to be set before the count and the SDL colour keys below, which read
        // keyPacked.
        SetKeyColour(sprite, 0, 255, 0);
        for (int y = 0; y < kSprite; ++y)
            for (int x = 0; x < kSprite; ++x)
                keyPixels +=
                    plain::Pixel565::Load(sprite.pixels + y * sprite.stride + 2 * x) == sprite.keyPacked;

        sdlBack = Wrap(back);
        // Three wrappers share the sprite's pixels, but each carries its own key, blend and
        // encoding settings. SDL's run-length form is a separate encoding of the pixels, so the
        // sprite must not be redrawn once blitting has begun.
        sdlKey = Wrap(sprite);
        SDL_SetColorKey(sdlKey, SDL_TRUE, sprite.keyPacked);
        sdlKeyRle = Wrap(sprite);
        SDL_SetColorKey(sdlKeyRle, SDL_TRUE | SDL_RLEACCEL, sprite.keyPacked);
        sdlAlphaRle = Wrap(sprite);
        SDL_SetColorKey(sdlAlphaRle, SDL_TRUE | SDL_RLEACCEL, sprite.keyPacked);
        // RGB565 has no alpha channel, so SDL starts the surface with blending off; without this
        // mode the alpha below would not mix the sprite with the background.
        SDL_SetSurfaceBlendMode(sdlAlphaRle, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(sdlAlphaRle, kAlpha);
    }
    ~Scene() {
        for (SDL_Surface* s : {sdlBack, sdlKey, sdlKeyRle, sdlAlphaRle})
            SDL_FreeSurface(s);
    }

    // SDL2 surfaces on our own pixel memory, so both blitters see the same bytes.
    static SDL_Surface* Wrap(Surface& s) {
        return SDL_CreateRGBSurfaceWithFormatFrom(s.pixels, s.width, s.height, 16, s.stride,
                                                  SDL_PIXELFORMAT_RGB565);
    }
};

// Built on the first call. main makes that call before the benchmarks run, which keeps the set-up
// out of the timings.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// SDL writes the clipped rectangle back into its destination argument, so a new one is made for
// each blit.
bool SdlBlit(SDL_Surface* src) {
    SDL_Rect to{kSpriteX, kSpriteY, kSprite, kSprite};
    return SDL_BlitSurface(src, nullptr, TheScene().sdlBack, &to) == 0;
}

void BM_Copy_FullFrame(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        s.frameSrc.ops->Copy(s.frameSrc, &s.frameDst, 0, 0, 0, 0, kFrameW, kFrameH);
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy_FullFrame(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        // Letting the pointer escape makes the compiler assume that ClobberMemory can read these
        // pixels, so the memcpy cannot be dropped as a dead store.
        benchmark::DoNotOptimize(s.frameDst.pixels);
        std::memcpy(s.frameDst.pixels, s.frameSrc.pixels, kFrameBytes);
        benchmark::ClobberMemory();
    }
}

void BM_CopyKeyed_Sprite(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        s.sprite.ops->CopyKeyed(s.sprite, &s.back, kSpriteX, kSpriteY, 0, 0, kSprite, kSprite);
        benchmark::ClobberMemory();
    }
}

// The baseline for the keyed copy: the same rectangle as 70 separate copies of 140 bytes, key
// pixels included, with no test per pixel.
void BM_Memcpy_SpriteRows(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (int y = 0; y < kSprite; ++y) {
            uint8_t* to = s.back.pixels + (kSpriteY + y) * s.back.stride + kSpriteX * 2;
            benchmark::DoNotOptimize(to);
            std::memcpy(to, s.sprite.pixels + y * s.sprite.stride, kSprite * 2);
        }
        benchmark::ClobberMemory();
    }
}

// The result of the blit is ignored here because main has already checked the same blit once.
void BM_Sdl_ColorKey(benchmark::State& state) {
    for (auto _ : state)
        SdlBlit(TheScene().sdlKey);
}

void BM_Sdl_ColorKeyRle(benchmark::State& state) {
    for (auto _ : state)
        SdlBlit(TheScene().sdlKeyRle);
}

// Each pass blends onto the result of the one before, so the background drifts towards the sprite.
// The SDL peer accumulates in the same way; exactness is checked separately, from a fresh
// background.
void BM_BlendKeyedAlpha_Sprite(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        s.sprite.ops->BlendKeyedAlpha(s.sprite, BlendMode::AlphaKeyed, &s.back, kSpriteX, kSpriteY, 0, 0,
                                      kSprite, kSprite, kAlpha);
        benchmark::ClobberMemory();
    }
}

void BM_Sdl_AlphaModRle(benchmark::State& state) {
    for (auto _ : state)
        SdlBlit(TheScene().sdlAlphaRle);
}

void BM_FillRect_FullFrame(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        s.frameDst.ops->FillRect(s.frameDst, 0, 0, kFrameW, kFrameH, 0x12, 0x34, 0x56);
        benchmark::ClobberMemory();
    }
}

void BM_Memset_FullFrame(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.frameDst.pixels);
        std::memset(s.frameDst.pixels, 0x5A, kFrameBytes);
        benchmark::ClobberMemory();
    }
}

// Counts the pixels of the sprite's rectangle where one blend of alpha 128 differs from the
// plain walk of the formula, starting from the same background.
struct Exactness {
    int ours = 0, sdl = 0, opaque = 0;
};

// Overwrites back, so it runs after the timings. frameSrc serves as the common background because
// the benchmarks only read it.
Exactness CompareWithFormula() {
    Scene& s = TheScene();
    Surface reference;
    Create(reference, kFrameW, kFrameH, PixelFormat::Rgb565);
    auto reset = [&](Surface& to) { std::memcpy(to.pixels, s.frameSrc.pixels, kFrameBytes); };
    reset(reference);
    plain::kOps565.BlendKeyedAlpha(s.sprite, BlendMode::AlphaKeyed, &reference, kSpriteX, kSpriteY, 0, 0,
                                   kSprite, kSprite, kAlpha);
    // Compares the whole frame, so a pixel written outside the sprite's rectangle counts as a
    // mismatch too.
    auto mismatches = [&](const Surface& got) {
        int n = 0;
        for (int i = 0; i < kFrameBytes; i += 2)
            n += std::memcmp(got.pixels + i, reference.pixels + i, 2) != 0;
        return n;
    };
    Exactness e;
    e.opaque = kSprite * kSprite - s.keyPixels;
    reset(s.back);
    s.sprite.ops->BlendKeyedAlpha(s.sprite, BlendMode::AlphaKeyed, &s.back, kSpriteX, kSpriteY, 0, 0, kSprite,
                                  kSprite, kAlpha);
    e.ours = mismatches(s.back);
    // Blending reads its destination; without this second reset SDL would blend over our result
    // instead of the original background.
    reset(s.back);
    SdlBlit(s.sdlAlphaRle);
    e.sdl = mismatches(s.back);
    return e;
}

// With an odd number the median is one measured ratio: when all 61 rounds count, it is the one at
// index 30 after sorting.
constexpr int kRepetitions = 61;
constexpr double kMinSeconds = 0.02;

// The function's name becomes the benchmark's name, and main looks the times up by that string.
// Renaming a function means changing its ratio calls as well.
#define BONKO_BENCH(fn) BENCHMARK(fn)->Repetitions(kRepetitions)->MinTime(kMinSeconds)
BONKO_BENCH(BM_Copy_FullFrame);
BONKO_BENCH(BM_Memcpy_FullFrame);
BONKO_BENCH(BM_CopyKeyed_Sprite);
BONKO_BENCH(BM_Memcpy_SpriteRows);
BONKO_BENCH(BM_Sdl_ColorKey);
BONKO_BENCH(BM_Sdl_ColorKeyRle);
BONKO_BENCH(BM_BlendKeyedAlpha_Sprite);
BONKO_BENCH(BM_Sdl_AlphaModRle);
BONKO_BENCH(BM_FillRect_FullFrame);
BONKO_BENCH(BM_Memset_FullFrame);

}  // namespace
}  // namespace bonko

int main(int argc, char** argv) {
    using namespace bonko;
    // Interleaving the repetitions of all benchmarks spreads the machine's noise evenly over
    // each pair being compared.
    std::vector<char*> args = bench::WithInterleaving(argc, argv);
    int count = int(args.size());
    // Initialize removes the flags it recognises and lowers count, so whatever remains is reported
    // as unrecognised.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    // The peers must really draw: every SDL2 blit succeeds and the run-length sprites are encoded.
    Scene& scene = TheScene();
    // SDL encodes a run-length surface on its first blit, not when the flag is requested, so the
    // flags are tested after the trial blits. This also keeps the encoding out of the timings.
    const bool peersWork = scene.sdlBack && SdlBlit(scene.sdlKey) && SdlBlit(scene.sdlKeyRle) &&
                           SdlBlit(scene.sdlAlphaRle) && (scene.sdlKeyRle->flags & SDL_RLEACCEL) &&
                           (scene.sdlAlphaRle->flags & SDL_RLEACCEL) && !(scene.sdlKey->flags & SDL_RLEACCEL);
    if (!peersWork) {
        std::fprintf(stderr, "graphics_bench: the SDL2 peers do not blit as set up: %s\n", SDL_GetError());
        return 1;
    }
    bench::RoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const Exactness exact = CompareWithFormula();
    std::printf("\nvector kernels: %s\n",
                fast::HasWideVectors() ? "wide (32 bytes, AVX2)" : "narrow (16 bytes)");
    std::printf("sprite: %d x %d, %d of %d pixels are the key\n", kSprite, kSprite, TheScene().keyPixels,
                kSprite * kSprite);
    std::printf(
        "EXACT BlendKeyedAlpha alpha %d: ours %d, SDL2 %d pixels differ from the formula (of %d drawn)\n",
        kAlpha, exact.ours, exact.sdl, exact.opaque);

    // Below 1 means ours is faster. If a filter leaves out either benchmark, the ratio is NaN,
    // every comparison with it is false and the line reads FAIL.
    auto ratio = [&](const char* ours, const char* peer) { return reporter.Ratio(ours, peer); };
    bool allPass = true;
    auto line = [&](const char* name, double r, const char* target, bool pass) {
        allPass &= pass;
        std::printf("RATIO %s %.3f %s %s\n", name, r, target, pass ? "PASS" : "FAIL");
    };
    const double copy = ratio("BM_Copy_FullFrame", "BM_Memcpy_FullFrame");
    const double keyed = ratio("BM_CopyKeyed_Sprite", "BM_Memcpy_SpriteRows");
    const double blend = ratio("BM_BlendKeyedAlpha_Sprite", "BM_Sdl_AlphaModRle");
    const double fill = ratio("BM_FillRect_FullFrame", "BM_Memset_FullFrame");
    std::printf("\n");
    line("copy_full_frame_vs_memcpy", copy, "<=1.20", copy <= 1.2);
    line("copy_keyed_70x70_vs_memcpy_rows", keyed, "<=2.00", keyed <= 2.0);
    // Speed alone is not enough: a ratio of 0.800 with one differing pixel still fails. SDL's own
    // mismatches are only printed.
    line("blend_keyed_alpha_70x70_vs_sdl2_rle", blend, "<1.00+exact", blend < 1.0 && exact.ours == 0);
    line("fill_rect_full_frame_vs_memset", fill, "<=1.20", fill <= 1.2);
    // For information only: these two ratios have no target and do not affect the exit code.
    std::printf("(copy_keyed_70x70 against SDL2: ours/colorkey %.3f, ours/colorkey+RLE %.3f)\n",
                ratio("BM_CopyKeyed_Sprite", "BM_Sdl_ColorKey"),
                ratio("BM_CopyKeyed_Sprite", "BM_Sdl_ColorKeyRle"));
    return allPass ? 0 : 1;
}
