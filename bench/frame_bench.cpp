// Speed of the game's frame against memcpy of a frame, and of its loading sequence against the
// decoding of the same files alone, timed in the same run: the game built by this tree plays from
// the build's game directory on the headless backends (memory display, direct presenter).
//
// A typical frame of a round: nine characters rising and sinking, taps every few frames (popups
// live, the score and meter changing, HR's double points coming and going), update + render + the
// direct present. The worst frame: the same after MarkAllDirty, the whole background repainted.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/resource_archive.h"
#include "audio/ogg.h"
#include "audio/sound_bank.h"
#include "bench/rounds.h"
#include "bench/typical_round.h"
#include "game/assets.h"
#include "game/game.h"
#include "graphics/bmp.h"
#include "graphics/presenter.h"
#include "graphics/screen.h"
#include "platform/headless/headless.h"
#include "shell/paths.h"

namespace bonko {
namespace {

constexpr size_t kFrameBytes = size_t(kScreenWidth) * kScreenHeight * 2;

// What went wrong in a benchmark, reported after the run (this version of the library cannot skip a
// repetition with an error).
std::string fault;
void Fault(const char* what) {
    if (fault.empty()) fault = what;
}

bool RenderGame(void* game, Surface& backBuffer) {
    return static_cast<Game*>(game)->render(backBuffer);
}

void Frame(Game& game, int32_t ms = bench::kTypicalFrameMs) {
    game.update(ms, float(ms) * 0.001f);
    PresentDirect(RenderHook{RenderGame, &game});
}

void PlayFrame(Game& game) {
    Frame(game);
}

// The pieces the game runs on, set up once: the memory display (default 240 x 320, 5-6-5) with
// the direct presenter, the back buffer, the game directory and a temporary directory.
bool SetUpPlatform() {
    headless::Reset();
    headless::SetTicks(100000);
    installDir = BONKO_GAME_DIR "/";
    if (!QueryTempDir()) return false;
    ChoosePresenter();
    PixelFormat format = PixelFormat::Rgb565;
    return Presenter == PresentDirect && SetUpDisplaySurfaces(format) && CreateBackBuffer(format);
}

// A game from init through the loading steps to its menu.
std::unique_ptr<Game> LoadGame() {
    auto game = std::make_unique<Game>();
    game->init();
    for (int i = 0; i < 20 && game->state != GameState::MainMenu; ++i)
        Frame(*game);
    return game;
}

// The game the frames are timed in. The loading benchmark replaces it: the pictures are shared by
// every game of the process, so the game it loads takes over from the one before.
struct Playing {
    std::unique_ptr<Game> game;
    std::unique_ptr<bench::TypicalRound> round;

    void Start(std::unique_ptr<Game> loaded) {
        game = std::move(loaded);
        round = std::make_unique<bench::TypicalRound>(*game, PlayFrame);
    }
    void Stop() {
        round.reset();
        if (game) game->shutdown();
        game.reset();
    }
};
Playing playing;

void BM_Frame_Typical(benchmark::State& state) {
    for (auto _ : state)
        playing.round->Step();
    if (!playing.round->StillTypical()) Fault("the round did not stay typical");
}

void BM_Frame_AfterMarkAllDirty(benchmark::State& state) {
    for (auto _ : state) {
        playing.game->MarkAllDirty();
        playing.round->Step();
    }
}

void BM_Memcpy_Frame(benchmark::State& state) {
    static std::vector<uint8_t> from(kFrameBytes, 0x5A), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The loading sequence: init, the frame that clears the screen, the nine loading steps (every
// picture, clip and the music read, decoded and set up, the audio opened) until the menu.
void BM_Loading(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        playing.Stop();
        state.ResumeTiming();
        std::unique_ptr<Game> game = LoadGame();
        state.PauseTiming();
        if (game->state != GameState::MainMenu) Fault("the loading did not reach the menu");
        playing.Start(std::move(game));
        state.ResumeTiming();
    }
}

// Its peer: the same pictures and Ogg files decoded from memory by the same decoders, nothing
// else (the files are read out of the archives beforehand).
struct Files {
    std::vector<std::vector<uint8_t>> pictures, sounds;
    bool complete = false;
};

std::vector<uint8_t> Member(ResourceArchive& archive, std::string_view name) {
    const int32_t index = archive.Find(name);
    if (index < 0 || !archive.GetEntry(index) || archive.entry().uncompressedSize <= 0) return {};
    std::vector<uint8_t> bytes(size_t(archive.entry().uncompressedSize));
    // As the game reads its pictures: the first call delivers the bytes, the second completes.
    archive.ReadToMemory(bytes.data(), bytes.size(), index);
    if (!archive.ReadToMemory(bytes.data(), bytes.size(), index)) return {};
    return bytes;
}

Files& LoadedFiles() {
    static Files files = [] {
        Files f;
        bool all = true;
        ResourceArchive art, sounds;
        all &= art.Open(InstallPath(assets::kArtArchive)) && sounds.Open(InstallPath(assets::kSoundArchive));
        for (const assets::ArtMember& m : assets::kArtMembers)
            if (int(m.group) <= int(assets::ArtGroup::Step3)) {
                f.pictures.push_back(Member(art, m.name));
                all &= !f.pictures.back().empty();
            }
        for (const assets::SoundMember& m : assets::kSoundMembers) {
            f.sounds.push_back(Member(sounds, m.name));
            all &= !f.sounds.back().empty();
        }
        art.Close();
        sounds.Close();
        FILE* music = std::fopen(InstallPath(assets::kMusicPath).c_str(), "rb");
        if (music) {
            std::vector<uint8_t> bytes;
            uint8_t buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, music)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(music);
            f.sounds.push_back(std::move(bytes));
        }
        f.complete = all && music;
        return f;
    }();
    return files;
}

void BM_DecodeAssetsAlone(benchmark::State& state) {
    Files& files = LoadedFiles();
    std::vector<Surface> pictures(files.pictures.size());
    std::vector<SoundClip> clips(files.sounds.size());
    for (auto _ : state) {
        bool all = true;
        for (size_t i = 0; i < files.pictures.size(); ++i)
            all &= DecodeBmp(pictures[i], files.pictures[i].data(), files.pictures[i].size(),
                             PixelFormat::Rgb565);
        for (size_t i = 0; i < files.sounds.size(); ++i) {
            FILE* in = fmemopen(files.sounds[i].data(), files.sounds[i].size(), "rb");
            all &= in && DecodeOggFile(clips[i], in);
        }
        if (!all) Fault("a file did not decode");
        state.PauseTiming();
        for (SoundClip& c : clips)
            c.ReleaseSamples();
        state.ResumeTiming();
    }
}

constexpr int kRepetitions = 31;
#define BONKO_FRAME_BENCH(fn) BENCHMARK(fn)->Repetitions(kRepetitions)->MinTime(0.02)
BONKO_FRAME_BENCH(BM_Frame_Typical);
BONKO_FRAME_BENCH(BM_Frame_AfterMarkAllDirty);
BONKO_FRAME_BENCH(BM_Memcpy_Frame);
// A loading takes a good part of a second: a few each, over fewer rounds.
BENCHMARK(BM_Loading)->Repetitions(9)->Iterations(2);
BENCHMARK(BM_DecodeAssetsAlone)->Repetitions(9)->Iterations(2);

// The typical frames an instruction count divides by; kept out of line, so that callgrind can
// collect exactly them.
[[gnu::noinline]] void CountedFrames(long n) {
    for (long i = 0; i < n; ++i)
        playing.round->Step();
    if (!playing.round->StillTypical()) Fault("the round did not stay typical");
}

// True when the display shows the back buffer exactly, as a player would see it.
bool DisplayShowsBackBuffer() {
    const auto& frames = headless::PresentedFrames();
    if (frames.empty()) return false;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint8_t* p = BackBuffer.pixels + y * BackBuffer.stride + x * 2;
            if (headless::PixelOf(frames.back(), x, y, 2) != uint32_t(p[0] | p[1] << 8)) return false;
        }
    return true;
}

}  // namespace
}  // namespace bonko

int main(int argc, char** argv) {
    using namespace bonko;
    // --frames N: plays N typical frames after the warm-up and ends, for an instruction count:
    //   valgrind --tool=callgrind --toggle-collect='*CountedFrames*' build/bench/frame_bench --frames 1000
    long countedFrames = 0;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        countedFrames = std::strtol(argv[2], nullptr, 10);
        if (countedFrames <= 0) return 2;
        argc = 1;
    }
    std::vector<char*> args = bench::WithInterleaving(argc, argv);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    if (!SetUpPlatform() || !LoadedFiles().complete) {
        std::fprintf(stderr, "frame_bench: cannot play the game in %s (build it first)\n", BONKO_GAME_DIR);
        return 1;
    }
    playing.Start(LoadGame());
    if (playing.game->state != GameState::Round) {
        std::fprintf(stderr, "frame_bench: the game did not load\n");
        return 1;
    }
    // What is timed is the real thing: the frames reach the display intact. Then the display stops
    // recording them, which is test bookkeeping, not presentation.
    for (int i = 0; i < 50; ++i)
        playing.round->Step();
    if (!playing.round->StillTypical() || !DisplayShowsBackBuffer() ||
        headless::Counters().guardViolations != 0) {
        std::fprintf(stderr,
                     "frame_bench: the round is not typical or its frames do not reach the display\n");
        return 1;
    }
    headless::SetRecordFrames(false);
    if (countedFrames > 0) {
        CountedFrames(countedFrames);
        playing.Stop();
        if (!fault.empty()) std::fprintf(stderr, "frame_bench: %s\n", fault.c_str());
        std::printf("frames %ld\n", countedFrames);
        return fault.empty() ? 0 : 1;
    }
    bench::RoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!fault.empty()) {
        std::fprintf(stderr, "frame_bench: %s\n", fault.c_str());
        return 1;
    }

    bool allPass = true;
    auto line = [&](const char* name, double r, const char* target, bool pass) {
        allPass &= pass;
        std::printf("RATIO %s %.3f %s %s\n", name, r, target, pass ? "PASS" : "FAIL");
    };
    const double typical = reporter.Ratio("BM_Frame_Typical", "BM_Memcpy_Frame");
    const double worst = reporter.Ratio("BM_Frame_AfterMarkAllDirty", "BM_Memcpy_Frame");
    const double loading = reporter.Ratio("BM_Loading", "BM_DecodeAssetsAlone");
    std::printf("\n");
    line("typical_round_frame_vs_memcpy_frame", typical, "<=3.00", typical <= 3.0);
    line("loading_vs_decoding_alone", loading, "<=1.30", loading <= 1.3);
    std::printf("(worst frame, after MarkAllDirty, against memcpy of a frame: %.3f)\n", worst);
    playing.Stop();
    return allPass ? 0 : 1;
}
