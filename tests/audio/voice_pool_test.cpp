// The effect voices on the headless output: opening, handing out, repeats, volume, closing.
#include "audio/voice_pool.h"

#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "platform/clock.h"

namespace bonko {
namespace {

using test::FillClip;

// Plays short mono clips through a pool of voices on the headless output and checks which voice
// each one gets, what the mix contains and how long closing takes. Clips are built at the voices'
// own rate, so a length in milliseconds turns directly into rendered time. A clip has to live as
// long as a voice plays from it, which is why the tests declare their clips before the pool:
// locals are destroyed in reverse order.
constexpr uint32_t kVoiceRate = 22050;

// A mono voice-format clip of `ms` milliseconds.
std::unique_ptr<SoundClip> Effect(uint32_t ms) {
    // The frame count is rounded down: 50 ms gives 22050 * 50 / 1000 = 1102 frames.
    auto clip = std::make_unique<SoundClip>();
    FillClip(*clip, 1, kVoiceRate, kVoiceRate * ms / 1000);
    return clip;
}

// A mono clip holding one value throughout.
std::unique_ptr<SoundClip> Constant(int16_t value, uint32_t frames) {
    // The empty clip is only a shell. The second FillClip sizes it in frames instead of
    // milliseconds, and the fill then overwrites exactly that many samples, which holds only
    // because the clip is mono.
    auto clip = Effect(0);
    FillClip(*clip, 1, kVoiceRate, frames);
    auto* s = reinterpret_cast<int16_t*>(clip->ownedSamples.get());
    std::fill(s, s + frames, value);
    return clip;
}

using VoicePoolTest = test::HeadlessAudioTest;

TEST_F(VoicePoolTest, ThirtyThreeEffectsAreDroppedUntilAVoiceFinishesAndThenTakeThatVoice) {
    // Clips outlive the pool that plays them.
    std::vector<std::unique_ptr<SoundClip>> clips;
    // Clip 5 lasts 50 ms and the others 300 to 610 ms, so rendering 60 ms ends clip 5 alone and
    // the voice that comes free is known.
    for (int i = 0; i < 32; ++i)
        clips.push_back(Effect(i == 5 ? 50 : 300 + 10 * uint32_t(i)));
    auto late = Effect(100), later = Effect(10);
    VoicePool pool;
    ASSERT_TRUE(pool.Open(32, 1, 16, kVoiceRate));
    ASSERT_EQ(pool.count, 32);
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(clips[size_t(i)]->PlayEffect(&pool, false)) << i;
        EXPECT_EQ(clips[size_t(i)]->voice, i);
    }
    EXPECT_FALSE(late->PlayEffect(&pool, false));
    EXPECT_EQ(late->voice, -1);
    EXPECT_EQ(pool.FindFreeVoice(), -1);

    headless::RenderAudio(60);
    // The comparison is with the whole flag word, so a header that still carried its prepared bit
    // would fail here.
    EXPECT_EQ(pool.voices[5].header.flags.load(), platform::kHeaderDone) << "done and unprepared";
    EXPECT_TRUE(late->PlayEffect(&pool, false));
    EXPECT_EQ(late->voice, 5);
    EXPECT_FALSE(later->PlayEffect(&pool, false)) << "voice 5 is busy again";
}

struct OpenCase {
    const char* name;
    uint32_t devices;
    // How many of the next attempts to open a stream fail, counted over all voices and devices.
    int failingOpens;
    int32_t voices;  // asked for
    int32_t opened;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class VoicePoolOpenTest : public test::HeadlessAudioTest, public ::testing::WithParamInterface<OpenCase> {};

// A voice is given up only after failing on every device, and the pool goes on with the next. With
// three devices, two failures still leave all 32 voices, while three use up one voice's attempts
// and leave 31. Having no voice at all is still a successful open, with the format filled in: 2
// bytes per frame, 22050 * 2 = 44100 per second.
TEST_P(VoicePoolOpenTest, TriesEachVoiceOncePerDeviceAndAnswersTrue) {
    const OpenCase& c = GetParam();
    headless::ConfigureAudio({.devices = c.devices});
    headless::FailAudioOpens(c.failingOpens);
    VoicePool pool;
    EXPECT_TRUE(pool.Open(c.voices, 1, 16, kVoiceRate));
    EXPECT_EQ(pool.count, c.opened);
    EXPECT_EQ(headless::OpenAudioStreams(), size_t(c.opened));
    EXPECT_EQ(pool.format.blockAlign, 2);
    EXPECT_EQ(pool.format.avgBytesPerSec, 44100u);
    if (c.opened == 0) {
        EXPECT_EQ(pool.FindFreeVoice(), -1);
        EXPECT_FALSE(Effect(100)->PlayEffect(&pool, false));
        EXPECT_EQ(pool.GetVolume(), 0u);
    }
}

// EveryAttemptFails needs 64 failures because 32 voices try 2 devices each. A request for 200
// voices is cut to 128, and a negative one opens none.
INSTANTIATE_TEST_SUITE_P(Devices, VoicePoolOpenTest,
                         ::testing::Values(OpenCase{"OneDevice", 1, 0, 32, 32},
                                           OpenCase{"OneDeviceOneFailure", 1, 1, 32, 31},
                                           OpenCase{"ThreeDevicesRetryTwice", 3, 2, 32, 32},
                                           OpenCase{"ThreeDevicesAllFailForOneVoice", 3, 3, 32, 31},
                                           OpenCase{"EveryAttemptFails", 2, 64, 32, 0},
                                           OpenCase{"NoDevice", 0, 0, 32, 0},
                                           OpenCase{"AtMostTheSlots", 1, 0, 200, 128},
                                           OpenCase{"NegativeAsksNothing", 1, 0, -3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two voices at 20000 sum to 40000, which is clipped to 32767. At half volume the expected 20000
// shows that volume is applied to each voice before mixing: 10000 + 10000, where halving the
// clipped sum would give about 16383. The low word of the volume is the left channel, the high
// word the right.
TEST_F(VoicePoolTest, EffectsMixWithSaturationAndEachVoicesVolume) {
    struct Case {
        uint32_t volume;
        int16_t left, right;
    };
    for (const Case& c : {Case{platform::kFullVolume, 32767, 32767}, Case{0x80008000, 20000, 20000},
                          Case{0x0000FFFF, 32767, 0}, Case{0, 0, 0}}) {
        headless::Reset();
        headless::SetAudioCapture(true);
        auto a = Constant(20000, 100), b = Constant(20000, 100);
        VoicePool pool;
        pool.Open(2, 1, 16, kVoiceRate);
        pool.SetVolume(c.volume);
        EXPECT_EQ(pool.GetVolume(), c.volume);
        ASSERT_TRUE(a->PlayEffect(&pool, false));
        ASSERT_TRUE(b->PlayEffect(&pool, false));
        headless::RenderAudioFrames(100);
        const auto out = headless::CapturedAudio();
        ASSERT_EQ(out.size(), 200u);
        // Samples 100 and 101 are the left and right of output frame 50, well inside both clips,
        // whose 100 frames last 200 at the output rate.
        EXPECT_EQ(out[100], c.left) << std::hex << c.volume;
        EXPECT_EQ(out[101], c.right) << std::hex << c.volume;
    }
}

TEST_F(VoicePoolTest, ALoopingEffectRepeatsUntilThePoolCloses) {
    auto clip = Effect(100);
    VoicePool pool;
    pool.Open(4, 1, 16, kVoiceRate);
    ASSERT_TRUE(clip->PlayEffect(&pool, true));
    // 350 ms is three and a half passes of the 100 ms clip, so about 50 ms of the fourth is left
    // when the pool closes.
    headless::RenderAudio(350);
    EXPECT_EQ(pool.FindFreeVoice(), 1) << "a looping voice never becomes free";
    const auto out = headless::CapturedAudio();
    // 22.05 kHz mono plays as each sample twice at 44.1 kHz; the fourth pass has begun.
    for (uint32_t pass = 0; pass < 3; ++pass)
        for (uint32_t i : {0u, 1000u, 2204u})
            EXPECT_EQ(out[(pass * 4410 + 2 * i) * 2], test::SampleAt(i, 0)) << pass << " " << i;
    const uint32_t before = platform::TickCount();
    pool.CloseAll();
    EXPECT_LE(platform::TickCount() - before, 100u) << "the pass under way plays out, then it ends";
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
    EXPECT_EQ(pool.count, 0);
}

TEST_F(VoicePoolTest, CloseAllWaitsForPlayingEffects) {
    auto clip = Effect(400);
    VoicePool pool;
    pool.Open(32, 1, 16, kVoiceRate);
    clip->PlayEffect(&pool, false);
    // Nothing has been rendered yet, so the full 400 ms is still to be played when the close
    // begins.
    const uint32_t before = platform::TickCount();
    pool.CloseAll();
    EXPECT_GE(platform::TickCount() - before, 400u);
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
}

TEST_F(VoicePoolTest, ARefusedEffectLeavesItsVoiceFree) {
    auto clip = Effect(100);
    VoicePool pool;
    pool.Open(2, 1, 16, kVoiceRate);
    headless::FailAudioWrites(true);
    EXPECT_FALSE(clip->PlayEffect(&pool, false));
    // The clip keeps the number of the voice it tried even though the write was refused, unlike an
    // effect that found no free voice and reports -1. Getting voice 0 again on the second try
    // shows that it was not left marked as busy.
    EXPECT_EQ(clip->voice, 0);
    headless::FailAudioWrites(false);
    EXPECT_TRUE(clip->PlayEffect(&pool, false));
    EXPECT_EQ(clip->voice, 0);
}

TEST_F(VoicePoolTest, AClipThatIsNotLoadedOrNoPoolPlaysNothing) {
    VoicePool pool;
    pool.Open(2, 1, 16, kVoiceRate);
    SoundClip empty;
    EXPECT_FALSE(empty.PlayEffect(&pool, false));
    EXPECT_FALSE(Effect(100)->PlayEffect(nullptr, false));
    EXPECT_EQ(pool.FindFreeVoice(), 0) << "no voice was handed out";
}

}  // namespace
}  // namespace bonko
