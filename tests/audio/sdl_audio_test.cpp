// The SDL2 backend: no device under the dummy driver, and the real mix of an effect and the music,
// listened to through SDL's disk driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio/output.h"
#include "audio/sound_bank.h"
#include "audio/voice_pool.h"
#include "audio/wave_player.h"
#include "platform/clock.h"
#include "platform/sdl/sdl.h"
#include "platform/wave_out_core.h"
#include "tests/platform/backend_driver.h"
#include "watchdog.h"

namespace bonko {
namespace {

constexpr double kPi = 3.14159265358979;

// `seconds` of a sine of `hz` at `amplitude`, in the clip's format.
void FillSine(SoundClip& clip, uint16_t channels, uint32_t rate, double seconds, double hz,
              double amplitude) {
    const uint32_t frames = uint32_t(seconds * rate);
    const size_t bytes = size_t(frames) * channels * 2;
    clip.ownedSamples.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
    auto* s = reinterpret_cast<int16_t*>(clip.ownedSamples.get());
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = int16_t(amplitude * std::sin(2 * kPi * hz * i / rate));
    clip.samples = clip.ownedSamples.get();
    clip.length = uint32_t(bytes);
    clip.format = platform::PcmFormat(channels, 16, rate);
    clip.loaded = true;
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void TearDown() override { sdl::CloseAudio(); }
};

TEST_F(SdlAudioTest, TheDummyDriverMeansNoDeviceAndTheGameRunsSilent) {
    sdl::CloseAudio();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(platform::WaveOutDeviceCount(), 0u);
    VoicePool pool;
    EXPECT_TRUE(pool.Open(32, 1, 16, 22050));
    EXPECT_EQ(pool.count, 0);
    WavePlayer music;
    FillSine(music, 2, 44100, 2, 440, 8000);
    ASSERT_TRUE(music.PrepareBlocks());
    music.Play(true);
    EXPECT_FALSE(music.playing);
    const uint32_t before = SDL_GetTicks();
    music.Stop();
    EXPECT_LT(SDL_GetTicks() - before, 50u);
}

// Peak of the left channel over output frames [from, to).
int Peak(const std::vector<int16_t>& mix, uint64_t from, uint64_t to) {
    int peak = 0;
    for (uint64_t i = from; i < to && 2 * i < mix.size(); ++i)
        peak = std::max(peak, std::abs(int(mix[2 * i])));
    return peak;
}

// The first frame at or after `from` whose left sample is not zero.
uint64_t FirstSound(const std::vector<int16_t>& mix, uint64_t from) {
    uint64_t i = from;
    while (2 * i < mix.size() && mix[2 * i] == 0)
        ++i;
    return i;
}

TEST_F(SdlAudioTest, TheDiskDriverRecordsTheEffectAndTheLoopingMusicWhereTheyWerePlayed) {
    const auto file =
        std::filesystem::temp_directory_path() / ("bonko-disk-" + std::to_string(getpid()) + ".raw");
    sdl::CloseAudio();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    VoicePool pool;
    pool.Open(32, 1, 16, 22050);
    ASSERT_EQ(pool.count, 32);
    ASSERT_EQ(sdl::OutputRate(), 44100u);
    SoundClip effect;
    FillSine(effect, 1, 22050, 0.25, 1000, 10000);
    WavePlayer music;
    FillSine(music, 2, 44100, 1.5, 300, 6000);
    ASSERT_TRUE(music.PrepareBlocks());
    ASSERT_EQ(music.blockCount, 2);

    platform::Sleep(200);
    const uint64_t effectAt = sdl::MixedFrames();
    ASSERT_TRUE(effect.PlayEffect(&pool, false));
    platform::Sleep(500);
    const uint64_t musicAt = sdl::MixedFrames();
    music.Play(true);
    platform::Sleep(1200);
    const uint64_t halfAt = sdl::MixedFrames();
    music.SetVolume(0x80008000);
    platform::Sleep(1300);
    const uint64_t stopAt = sdl::MixedFrames();
    music.Stop();
    const uint64_t stoppedAt = sdl::MixedFrames();
    platform::Sleep(200);
    pool.CloseAll();
    sdl::CloseAudio();  // closes the disk file

    std::vector<int16_t> samples(std::filesystem::file_size(file) / 2);
    std::ifstream(file, std::ios::binary)
        .read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
    std::filesystem::remove(file);
    ASSERT_GE(samples.size() / 2, stoppedAt);

    constexpr uint64_t kLatency = 3 * 1024;  // a callback buffer or two, and the resampler
    EXPECT_EQ(Peak(samples, 0, effectAt), 0) << "silence before the effect";
    const uint64_t effectStart = FirstSound(samples, effectAt);
    EXPECT_LE(effectStart - effectAt, kLatency);
    EXPECT_NEAR(Peak(samples, effectStart, effectStart + 10000), 10000, 300) << "the effect at its level";
    EXPECT_EQ(Peak(samples, effectStart + 11025 + kLatency, musicAt), 0) << "a quarter second, then silence";

    const uint64_t musicStart = FirstSound(samples, musicAt);
    EXPECT_LE(musicStart - musicAt, kLatency);
    // Every 10 ms from the start to the stop holds the music at its level, halved from where its
    // volume was: no gap at the block boundaries or where the loop wraps to the first block.
    // While the volume changes, the level lies between the two, never above the old one.
    for (uint64_t at = musicStart; at + 441 < stopAt; at += 441) {
        const int peak = Peak(samples, at, at + 441);
        if (at + 441 > halfAt && at < halfAt + kLatency) {
            ASSERT_LE(peak, 6000 + 150)
                << "at " << (at - musicStart) / 44.1 << " ms, while the volume changes";
            ASSERT_GE(peak, 3000 - 150)
                << "at " << (at - musicStart) / 44.1 << " ms, while the volume changes";
        } else {
            ASSERT_NEAR(peak, at < halfAt ? 6000 : 3000, 150) << "at " << (at - musicStart) / 44.1 << " ms";
        }
    }
    EXPECT_GT(stoppedAt - stopAt, 44100u / 2) << "Stop let the queued blocks play out";
    EXPECT_EQ(Peak(samples, stoppedAt + kLatency, samples.size() / 2), 0) << "silence after the stop";
}

void Ignore(platform::WaveOutHandle, uintptr_t, platform::WaveHeader*) {}

// The mixer pulled by hand, so that every frame around a volume change can be looked at: a
// stream of one level throughout steps down to half once, after what the mixer already held of
// it has played out at the old volume, and is never heard twice over (louder than before) while
// that happens.
TEST_F(SdlAudioTest, AVolumeChangeStepsTheLevelOnceAndNeverPlaysTheStreamTwice) {
    struct Case {
        const char* name;
        uint16_t channels;
        uint32_t rate;
    };
    constexpr int kLevel = 8000;
    constexpr uint32_t kChunk = 1024;
    for (const Case& c : {Case{"mono 22050 Hz, resampled", 1, 22050}, Case{"stereo 44100 Hz", 2, 44100}}) {
        sdl::CloseAudio();
        ASSERT_TRUE(sdl::StartAudioWithoutDevice(44100));
        const std::vector<int16_t> pcm(size_t(2) * c.rate * c.channels, int16_t(kLevel));  // two seconds
        platform::WaveHeader h;
        h.data = reinterpret_cast<const uint8_t*>(pcm.data());
        h.length = uint32_t(pcm.size() * 2);
        platform::WaveOutHandle s = nullptr;
        ASSERT_EQ(platform::WaveOutOpen(&s, platform::PcmFormat(c.channels, 16, c.rate), &Ignore, 0),
                  platform::WaveResult::Ok);
        platform::WaveOutPrepareHeader(s, &h);
        ASSERT_EQ(platform::WaveOutWrite(s, &h), platform::WaveResult::Ok);
        std::vector<int16_t> out, chunk(kChunk * 2);
        const auto mix = [&](int chunks) {
            for (int i = 0; i < chunks; ++i) {
                sdl::MixAudio(chunk.data(), kChunk);
                out.insert(out.end(), chunk.begin(), chunk.end());
            }
        };
        mix(8);
        const size_t changedAt = out.size() / 2;
        platform::WaveOutSetVolume(s, 0x80008000);
        mix(8);
        platform::WaveOutReset(s);
        ASSERT_TRUE(
            test::PlayUntil([&] { return platform::WaveOutClose(s) == platform::WaveResult::Ok; }, 1000));

        // Past the resampler's first frames every sample lies between the new level and the old,
        // give or take the ringing of the resampler's filter at a step (about a tenth of it).
        constexpr int kRing = kLevel / 2 * 15 / 100;
        const auto [low, high] = std::minmax_element(out.begin() + 2 * 2 * kChunk, out.end());
        EXPECT_LE(*high, kLevel + kRing) << c.name;
        EXPECT_GE(*low, kLevel / 2 - kRing) << c.name;
        // The old level up to the change, the new one a callback or two after it.
        EXPECT_NEAR(out[2 * (changedAt - 1)], kLevel, kLevel / 100) << c.name;
        const auto settled =
            std::minmax_element(out.begin() + ptrdiff_t(2 * (changedAt + 2 * kChunk)), out.end());
        EXPECT_NEAR(*settled.first, kLevel / 2, kLevel / 100) << c.name;
        EXPECT_NEAR(*settled.second, kLevel / 2, kLevel / 100) << c.name;
        // One step down: once a frame is at the new level, none after it is back at the old.
        size_t firstNew = changedAt;
        while (firstNew < out.size() / 2 && out[2 * firstNew] > kLevel * 3 / 4)
            ++firstNew;
        EXPECT_LT(*std::max_element(out.begin() + ptrdiff_t(2 * firstNew), out.end()), kLevel * 3 / 4)
            << c.name;
    }
}

// The desktop window quits SDL at exit; were that to come first, with blocks still queued, SDL
// closes the device under us and its callback never asks for sound again. The backend must
// notice, so that each wait of the game's shutdown ends well within its limit (were every wait to
// run into it, they would take three times as long).
TEST_F(SdlAudioTest, AfterSdlAudioIsShutDownUnderQueuedBlocksEveryWaitEndsSoon) {
    test::Watchdog watchdog(std::chrono::seconds(30), "a wait after SDL audio was shut down");
    sdl::CloseAudio();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    VoicePool pool;
    pool.Open(4, 1, 16, 22050);
    ASSERT_EQ(pool.count, 4);
    soundBank[0] = std::make_unique<SoundClip>();
    FillSine(*soundBank[0], 1, 22050, 10, 500, 5000);
    ASSERT_TRUE(soundBank[0]->PlayEffect(&pool, false));
    WavePlayer music;
    FillSine(music, 2, 44100, 3, 300, 5000);
    ASSERT_TRUE(music.PrepareBlocks());
    music.Play(true);
    ASSERT_TRUE(music.playing);
    platform::Sleep(200);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    const auto took = [](const std::function<void()>& f) {
        const uint32_t before = SDL_GetTicks();
        f();
        return SDL_GetTicks() - before;
    };
    const uint32_t stop = took([&] { music.Stop(); });
    const uint32_t release = took([&] { ReleaseSoundBank(&pool); });
    const uint32_t close = took([&] { pool.CloseAll(); });
    EXPECT_LT(stop + release + close, audio::kWaitLimitMs)
        << "Stop " << stop << " ms, ReleaseSoundBank " << release << " ms, CloseAll " << close << " ms";
    EXPECT_EQ(soundBank[0], nullptr);
    EXPECT_EQ(platform::waveout::Backend().OpenStreams(), 0u);
}

}  // namespace
}  // namespace bonko
