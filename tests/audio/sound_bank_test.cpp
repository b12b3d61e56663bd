// The sound bank: teardown while effects still play from it.
#include "audio/sound_bank.h"

#include <gtest/gtest.h>

#include "audio/voice_pool.h"
#include "audio_fixture.h"
#include "platform/clock.h"

namespace bonko {
namespace {

using SoundBankTest = test::HeadlessAudioTest;

// Starts a 250 ms effect and a looping 80 ms one from a bank of three clips, plays 100 ms, and
// then has the release wait for both voices. By then the long effect has 150 ms left and the loop
// is in its second pass, which ends at 160 ms. The clip in slot 0 is not played, so emptying
// covers idle clips too.
TEST_F(SoundBankTest, TeardownWaitsForTheEffectsStillPlayingAndEmptiesEverySlot) {
    VoicePool pool;
    pool.Open(32, 1, 16, 22050);
    for (int slot : {0, 7, 24}) {
        soundBank[size_t(slot)] = std::make_unique<SoundClip>();
        test::FillClip(*soundBank[size_t(slot)], 1, 22050, 22050 * uint32_t(slot + 1) / 100);
    }
    ASSERT_TRUE(soundBank[24]->PlayEffect(&pool, false));  // 250 ms
    ASSERT_TRUE(soundBank[7]->PlayEffect(&pool, true));    // 80 ms, looping
    headless::RenderAudio(100);
    const uint32_t before = platform::TickCount();
    ReleaseSoundBank(&pool);
    EXPECT_GE(platform::TickCount() - before, 150u) << "the long effect had to finish first";
    for (const auto& slot : soundBank)
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(pool.FindFreeVoice(), 0) << "the voices stay open";
}

}  // namespace
}  // namespace bonko
