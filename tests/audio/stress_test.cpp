// Play, pause, stop and destroy in thousands of cycles against an output rendering on a thread
// of its own, with effects on the voices meanwhile: nothing may hang, race or leak a stream.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "audio/voice_pool.h"
#include "audio/wave_player.h"
#include "audio_fixture.h"
#include "watchdog.h"

namespace bonko {
namespace {

using test::FillClip;

using AudioStressTest = test::HeadlessAudioTest;

TEST_F(AudioStressTest, ThousandsOfPlayPauseStopDestroyCyclesNeitherHangNorRace) {
    test::Watchdog watchdog(std::chrono::seconds(240), "the stress test");
    headless::SetAudioCapture(false);
    // A low rate keeps the work per second of sound small; the timing is what matters here.
    constexpr uint32_t kRate = 2000;
    headless::ConfigureAudio({.rate = kRate});
    std::atomic<bool> rendering{true};
    std::thread renderer([&] {
        while (rendering.load())
            headless::RenderAudio(7);
    });

    SoundClip effect;
    FillClip(effect, 1, kRate, kRate / 10);
    VoicePool pool;
    pool.Open(8, 1, 16, kRate);

    std::mt19937 random(1234);
    constexpr int kCycles = 3000;
    auto player = std::make_unique<WavePlayer>();
    int plays = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        if (!player) {
            // Half the players run without a feeder thread.
            headless::FailThreadStart(cycle % 2 == 1);
            player = std::make_unique<WavePlayer>();
            headless::FailThreadStart(false);
        }
        if (!player->blocks) {
            FillClip(*player, 2, kRate, kRate * 5 / 2);
            ASSERT_TRUE(player->PrepareBlocks());
        }
        for (int op = 0; op < 4; ++op) {
            switch (random() % 6) {
                case 0:
                case 1:
                    player->Play(random() % 4 != 0);
                    ++plays;
                    break;
                case 2:
                    player->Pause();
                    break;
                case 3:
                    player->Stop();
                    break;
                case 4:
                    player->SetVolume(uint32_t(random()));
                    effect.PlayEffect(&pool, false);
                    break;
                case 5:
                    if (random() % 3 == 0) player.reset();
                    break;
            }
            if (!player) break;
        }
    }
    player.reset();
    pool.CloseAll();
    rendering = false;
    renderer.join();
    EXPECT_GT(plays, kCycles);
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
}

}  // namespace
}  // namespace bonko
