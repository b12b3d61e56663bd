// Audio benchmarks: DecodeOgg (Tremor) against libvorbisfile's floating-point decoder on the same
// files, and the SDL backend's mixer with 32 voices and the music, pulled without a device.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/ogg.h"
#include "audio/voice_pool.h"
#include "audio/wave_player.h"
#include "bench/rounds.h"
#include "bench/tremor_bare.h"
#include "platform/sdl/sdl.h"

namespace fs = std::filesystem;

namespace {

constexpr int kClips = 25;

// The benchmark's files, made with sox and oggenc in a private directory.
struct Files {
    fs::path dir;
    std::string music;
    std::vector<std::string> clips;
    bool ok = false;

    Files() {
        std::string pattern = (fs::temp_directory_path() / "bonko-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir = pattern;
        const auto encode = [&](const std::string& name, const std::string& format,
                                const std::string& sound) {
            const std::string wav = (dir / (name + ".wav")).string(), ogg = (dir / (name + ".ogg")).string();
            const std::string cmd = "sox -n " + format + " '" + wav + "' " + sound +
                                    " >/dev/null 2>&1 && oggenc -Q -o '" + ogg + "' '" + wav +
                                    "' >/dev/null 2>&1";
            return std::system(cmd.c_str()) == 0 ? ogg : std::string();
        };
        // Sixty seconds of a tone on one channel and noise on the other: a busy stereo stream.
        music = encode("music", "-r 44100 -c 2 -b 16", "synth 60 sine 220 pinknoise gain -8");
        ok = !music.empty();
        for (int i = 0; i < kClips && ok; ++i) {
            clips.push_back(encode("clip" + std::to_string(i), "-r 22050 -c 1 -b 16",
                                   "synth 1 sine " + std::to_string(200 + 40 * i) + "-" +
                                       std::to_string(2000 + 100 * i) + " gain -6"));
            ok = !clips.back().empty();
        }
    }
    ~Files() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

// libvorbisfile, loaded on its own: it exports the same function names as Tremor, so it is
// bound to its own libvorbis (RTLD_DEEPBIND) and called through pointers.
struct VorbisFile {
    decltype(&ov_open) open = nullptr;
    decltype(&ov_read) read = nullptr;
    decltype(&ov_pcm_total) pcmTotal = nullptr;
    decltype(&ov_info) info = nullptr;
    decltype(&ov_clear) clear = nullptr;

    VorbisFile() {
        void* lib = dlopen("libvorbisfile.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!lib) return;
        open = reinterpret_cast<decltype(open)>(dlsym(lib, "ov_open"));
        read = reinterpret_cast<decltype(read)>(dlsym(lib, "ov_read"));
        pcmTotal = reinterpret_cast<decltype(pcmTotal)>(dlsym(lib, "ov_pcm_total"));
        info = reinterpret_cast<decltype(info)>(dlsym(lib, "ov_info"));
        clear = reinterpret_cast<decltype(clear)>(dlsym(lib, "ov_clear"));
    }
    bool ok() const { return open && read && pcmTotal && info && clear; }

    // The same work as DecodeOgg: the whole stream as 16-bit little-endian PCM into one buffer.
    size_t Decode(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "rb");
        OggVorbis_File vf;
        if (!f || open(f, &vf, nullptr, 0) < 0) {
            if (f) std::fclose(f);
            return 0;
        }
        const size_t bytes = size_t(pcmTotal(&vf, -1)) * size_t(info(&vf, -1)->channels) * 2;
        std::unique_ptr<char[]> pcm(new char[bytes]);
        char scratch[4096];
        size_t filled = 0;
        int link = 0;
        for (long got; filled < bytes && (got = read(&vf, scratch, sizeof scratch, 0, 2, 1, &link)) != 0;)
            if (got > 0) {
                const size_t n = std::min(size_t(got), bytes - filled);
                std::memcpy(pcm.get() + filled, scratch, n);
                filled += n;
            }
        clear(&vf);
        benchmark::DoNotOptimize(pcm.get());
        return filled;
    }
};

const VorbisFile& Peer() {
    static VorbisFile peer;
    return peer;
}

void DecodeMusic_Ours(benchmark::State& state) {
    if (!TheFiles().ok) return state.SkipWithError("sox and oggenc are needed");
    for (auto _ : state) {
        bonko::SoundClip clip;
        if (!bonko::DecodeOgg(clip, TheFiles().music)) return state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(clip.samples);
    }
}

void DecodeMusic_VorbisFile(benchmark::State& state) {
    if (!TheFiles().ok || !Peer().ok()) return state.SkipWithError("files or libvorbisfile missing");
    for (auto _ : state)
        benchmark::DoNotOptimize(Peer().Decode(TheFiles().music));
}

void DecodeMusic_BareTremor(benchmark::State& state) {
    if (!TheFiles().ok) return state.SkipWithError("sox and oggenc are needed");
    for (auto _ : state)
        benchmark::DoNotOptimize(bonko::bench::DecodeWithBareTremor(TheFiles().music));
}

void DecodeClips_Ours(benchmark::State& state) {
    if (!TheFiles().ok) return state.SkipWithError("sox and oggenc are needed");
    for (auto _ : state)
        for (const auto& path : TheFiles().clips) {
            bonko::SoundClip clip;
            if (!bonko::DecodeOgg(clip, path)) return state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(clip.samples);
        }
}

void DecodeClips_VorbisFile(benchmark::State& state) {
    if (!TheFiles().ok || !Peer().ok()) return state.SkipWithError("files or libvorbisfile missing");
    for (auto _ : state)
        for (const auto& path : TheFiles().clips)
            benchmark::DoNotOptimize(Peer().Decode(path));
}

// One second of output with all 32 voices (22.05 kHz mono, resampled) and the music (44.1 kHz
// stereo) playing, mixed by the SDL backend with no device behind it.
void MixSecond_32VoicesAndMusic(benchmark::State& state) {
    constexpr uint32_t kRate = 44100, kChunk = 1024;
    bonko::sdl::CloseAudio();
    if (!bonko::sdl::StartAudioWithoutDevice(kRate)) return state.SkipWithError("mixer did not start");
    const auto sine = [](bonko::SoundClip& clip, uint16_t channels, uint32_t rate, double seconds,
                         double hz) {
        const uint32_t frames = uint32_t(seconds * rate);
        clip.ownedSamples.reset(static_cast<uint8_t*>(std::calloc(size_t(frames) * channels, 2)));
        auto* s = reinterpret_cast<int16_t*>(clip.ownedSamples.get());
        for (uint32_t i = 0; i < frames * channels; ++i)
            s[i] = int16_t(2000 * std::sin(hz * i / rate));
        clip.samples = clip.ownedSamples.get();
        clip.length = frames * channels * 2;
        clip.format = bonko::platform::PcmFormat(channels, 16, rate);
        clip.loaded = true;
    };
    std::vector<std::unique_ptr<bonko::SoundClip>> effects;
    for (int i = 0; i < 32; ++i) {
        effects.push_back(std::make_unique<bonko::SoundClip>());
        sine(*effects.back(), 1, 22050, 1.1, 300 + 20 * i);
    }
    bonko::WavePlayer music;
    sine(music, 2, kRate, 10, 440);
    music.PrepareBlocks();
    std::vector<int16_t> out(kChunk * 2);
    int silentChunks = 0;
    {
        bonko::VoicePool pool;
        pool.Open(32, 1, 16, 22050);
        music.Play(true);
        for (auto _ : state) {
            state.PauseTiming();
            for (auto& e : effects)
                e->PlayEffect(&pool, false);
            state.ResumeTiming();
            for (uint32_t done = 0; done < kRate; done += kChunk) {
                bonko::sdl::MixAudio(out.data(), kChunk);
                silentChunks += std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; });
            }
            state.PauseTiming();
            // Let the effects end and their voices come free before the next round.
            for (int i = 0; i < 10; ++i)
                bonko::sdl::MixAudio(out.data(), kChunk);
            for (int i = 0; i < pool.count; ++i)
                while (!(pool.voices[size_t(i)].header.flags.load() & bonko::platform::kHeaderDone))
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            state.ResumeTiming();
        }
        // Drain what the music and the voices still hold, pulling the output by hand.
        std::thread drain([&] {
            for (int i = 0; i < 200; ++i)
                bonko::sdl::MixAudio(out.data(), kChunk);
        });
        music.Stop();
        pool.CloseAll();
        drain.join();
    }
    state.counters["silent_chunks"] = silentChunks;
    bonko::sdl::CloseAudio();
}

BENCHMARK(DecodeMusic_Ours)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DecodeMusic_VorbisFile)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DecodeMusic_BareTremor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DecodeClips_Ours)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DecodeClips_VorbisFile)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(MixSecond_32VoicesAndMusic)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Keeps the median CPU time of every benchmark for the ratio lines: the machines are shared, and
// the time a busy neighbour takes from us is not ours.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedCPUTime();
    }
    std::map<std::string, double> medians;  // in the benchmark's unit (ms)
};

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of ours and the peer's take turns, so that a change of load hits both alike.
    std::vector<char*> args = bonko::bench::WithInterleaving(argc, argv);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* name, double ours, double peer, double target) {
        if (ours <= 0 || peer <= 0) return;
        std::printf("RATIO %s %.3f %.2f %s\n", name, ours / peer, target,
                    ours / peer <= target ? "PASS" : "FAIL");
    };
    auto& m = reporter.medians;
    ratio("decode_music_60s_vs_vorbisfile", m["DecodeMusic_Ours"], m["DecodeMusic_VorbisFile"], 1.5);
    // What the wrapper adds to Tremor itself (the buffer, the copy): nothing noticeable.
    ratio("decode_music_60s_vs_bare_tremor", m["DecodeMusic_Ours"], m["DecodeMusic_BareTremor"], 1.05);
    ratio("decode_25_clips_vs_vorbisfile", m["DecodeClips_Ours"], m["DecodeClips_VorbisFile"], 1.5);
    // The mixer's peer is its budget: 10 ms per second of output, 1 % of a core.
    ratio("mix_second_32_voices_music_vs_10ms", m["MixSecond_32VoicesAndMusic"], 10.0, 1.0);
    benchmark::Shutdown();
    return 0;
}
