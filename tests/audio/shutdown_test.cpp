// Leaving the game: the music, the sound bank and the voices let go of the output in a bounded
// time, also when the output no longer plays.
#include <gtest/gtest.h>

#include "audio/output.h"
#include "audio/shutdown.h"
#include "audio/sound_bank.h"
#include "audio/voice_pool.h"
#include "audio/wave_player.h"
#include "audio_fixture.h"
#include "platform/clock.h"
#include "watchdog.h"

namespace bonko {
namespace {

using platform::kHeaderDone;
using platform::kHeaderInQueue;
using test::FillClip;

class ShutdownTest : public test::HeadlessAudioTest {
  protected:
    // Virtual milliseconds `f` took.
    template <typename F>
    static uint32_t Took(F f) {
        const uint32_t before = platform::TickCount();
        f();
        return platform::TickCount() - before;
    }
};

TEST_F(ShutdownTest, TheGamesShutdownSilencesTheMusicLetsTheEffectsEndAndClosesEverything) {
    test::Watchdog watchdog(std::chrono::seconds(30), "the game's audio shutdown");
    VoicePool pool;
    pool.Open(32, 1, 16, 22050);
    soundBank[0] = std::make_unique<SoundClip>();
    FillClip(*soundBank[0], 1, 22050, 22050 / 2);
    auto* effect = reinterpret_cast<int16_t*>(soundBank[0]->ownedSamples.get());
    std::fill(effect, effect + 22050 / 2, int16_t(1000));
    WavePlayer music;
    FillClip(music, 2, 44100, 3 * 44100);
    ASSERT_TRUE(music.PrepareBlocks());
    music.Play(true);
    music.SetVolume(0xC000C000);
    ASSERT_TRUE(soundBank[0]->PlayEffect(&pool, false));
    headless::RenderAudio(100);
    headless::ClearCapturedAudio();

    const uint32_t before = platform::TickCount();
    ShutDownAudio(&music, &pool);
    EXPECT_GE(platform::TickCount() - before, 1000u) << "the music's queued blocks played out";
    EXPECT_LE(platform::TickCount() - before, 2100u);
    const auto out = headless::CapturedAudio();
    size_t effectFrames = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        ASSERT_TRUE(out[i] == out[i + 1] && (out[i] == 0 || out[i] == 1000))
            << "nothing but the effect, at " << i / 2;
        effectFrames += out[i] == 1000;
    }
    EXPECT_EQ(effectFrames, 2 * (22050 / 2 - 2205)) << "the rest of the effect, to its end";
    EXPECT_EQ(soundBank[0], nullptr);
    EXPECT_EQ(pool.count, 0);
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
    EXPECT_EQ(music.GetVolume(), 0xC000C000u) << "the music's volume is put back after the stop";
    ShutDownAudio(nullptr, nullptr);
}

// Nothing pulls the headless output once it is untied from the clock: it stands for an output
// that was shut down under queued blocks. Each wait gives up after the limit, drops what is still
// queued, so that nothing of it is read after its memory goes, and closes.
TEST_F(ShutdownTest, AnOutputThatNoLongerPlaysHoldsNoWaitBeyondTheLimit) {
    test::Watchdog watchdog(std::chrono::seconds(30), "a wait on an output that no longer plays");
    VoicePool pool;
    pool.Open(4, 1, 16, 22050);
    soundBank[3] = std::make_unique<SoundClip>();
    FillClip(*soundBank[3], 1, 22050, 10 * 22050);
    ASSERT_TRUE(soundBank[3]->PlayEffect(&pool, false));
    // Without a feeder thread, whose end Stop awaits in real time, the virtual time Stop takes is
    // its wait for the output alone.
    headless::FailThreadStart(true);
    WavePlayer music;
    headless::FailThreadStart(false);
    FillClip(music, 2, 44100, 3 * 44100);
    ASSERT_TRUE(music.PrepareBlocks());
    music.Play(true);
    ASSERT_TRUE(music.playing);
    headless::RenderAudio(100);
    headless::TieAudioToClock(false);

    const uint32_t stop = Took([&] { music.Stop(); });
    EXPECT_GE(stop, audio::kWaitLimitMs) << "the queued music had its time to play out";
    EXPECT_LE(stop, audio::kWaitLimitMs + 1000);
    EXPECT_EQ(music.stream, nullptr);
    for (int32_t i = 0; i < music.blockCount; ++i)
        EXPECT_FALSE(music.blocks[size_t(i)].flags.load() & kHeaderInQueue) << i;
    EXPECT_EQ(headless::OpenAudioStreams(), 4u);

    EXPECT_LE(Took([&] { ReleaseSoundBank(&pool); }), audio::kWaitLimitMs + 100);
    EXPECT_EQ(soundBank[3], nullptr);
    EXPECT_EQ(pool.voices[0].header.flags.load() & (kHeaderDone | kHeaderInQueue), kHeaderDone)
        << "the effect's block left the output before its clip was freed";

    EXPECT_LE(Took([&] { pool.CloseAll(); }), 100u) << "nothing was left to wait for";
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
}

}  // namespace
}  // namespace bonko
