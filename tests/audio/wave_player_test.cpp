// The music player on the headless output: block table, queue order, pause, stop, volume.
#include "audio/wave_player.h"

#include <gtest/gtest.h>

#include "audio/voice_pool.h"
#include "audio_fixture.h"
#include "platform/clock.h"

namespace bonko {
namespace {

using headless::AudioEventKind;
using test::ExpectedStereo;
using test::FillClip;

// Runs a music player on the headless output and compares its log of block writes and completions,
// its captured samples and the clock with what the queue should produce. A clip is cut into blocks
// by PrepareBlocks, Play queues two of them, and each completion brings in the next. Most player
// tests run twice, once with a feeder thread and once with the completions doing the queueing, and
// expect the same result. Samples are interleaved stereo at 44.1 kHz, so a frame index is doubled
// to reach its sample.
constexpr uint32_t kRate = 44100;

struct BlockEvent {
    bool write;
    int block;
    bool operator==(const BlockEvent&) const = default;
};

// The writes and completions of the player's blocks, in the order the output saw them.
std::vector<BlockEvent> BlockEvents(const WavePlayer& p) {
    // Events are matched by header address, so those of other streams drop out. The player must
    // still hold the block table that was in use when the events were logged.
    std::vector<BlockEvent> out;
    for (const auto& e : headless::AudioLog()) {
        if (e.kind != AudioEventKind::Write && e.kind != AudioEventKind::Done) continue;
        for (int i = 0; i < p.blockCount; ++i)
            if (e.header == &p.blocks[size_t(i)]) out.push_back({e.kind == AudioEventKind::Write, i});
    }
    return out;
}

std::vector<int> Writes(const std::vector<BlockEvent>& events) {
    std::vector<int> out;
    for (const auto& e : events)
        if (e.write) out.push_back(e.block);
    return out;
}

// Counts the opens of all streams since the log was last cleared, whether or not they are still
// open.
int Opens() {
    int n = 0;
    for (const auto& e : headless::AudioLog())
        n += e.kind == AudioEventKind::Open;
    return n;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& v, size_t fromFrame, size_t frames) {
    // A capture that is too short gives an empty result, so the comparison fails instead of
    // reading past the end.
    if (v.size() < (fromFrame + frames) * 2) return {};
    return {v.begin() + ptrdiff_t(fromFrame * 2), v.begin() + ptrdiff_t((fromFrame + frames) * 2)};
}

// Also true when the capture ends before fromFrame, so it says nothing about how much was
// rendered.
bool Silent(const std::vector<int16_t>& v, size_t fromFrame) {
    for (size_t i = fromFrame * 2; i < v.size(); ++i)
        if (v[i] != 0) return false;
    return true;
}

struct BlockCase {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint32_t frames;
    int32_t blocks;
    uint32_t blockLength;  // of every block but the last
    uint32_t lastLength;
    friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
};

using PlayerBasicsTest = test::HeadlessAudioTest;

class BlockTableTest : public test::HeadlessAudioTest, public ::testing::WithParamInterface<BlockCase> {};

// Blocks point straight into the clip's samples without gaps, so block i begins at i times the
// common length and only the last may be shorter. Each block carries the player's address in its
// user field.
TEST_P(BlockTableTest, CutsThePcmIntoSecondsWithTheRestLast) {
    const BlockCase& c = GetParam();
    WavePlayer p;
    FillClip(p, c.channels, c.rate, c.frames);
    ASSERT_TRUE(p.PrepareBlocks());
    ASSERT_EQ(p.blockCount, c.blocks);
    EXPECT_EQ(p.lastBlockLength, c.lastLength);
    for (int32_t i = 0; i < p.blockCount; ++i) {
        EXPECT_EQ(p.blocks[i].data, p.samples + size_t(i) * c.blockLength) << i;
        EXPECT_EQ(p.blocks[i].length, i == p.blockCount - 1 ? c.lastLength : c.blockLength) << i;
        EXPECT_EQ(p.blocks[i].user, reinterpret_cast<uintptr_t>(&p));
    }
}

// Lengths are in bytes. 77175 mono frames are 154350 bytes: three blocks of 44100 and a rest of
// 22050. Five frames are split into 3 and 2, giving 6 and 4 bytes. A clip of exactly one second is
// still halved, so that two blocks can be queued; a single frame cannot be.
INSTANTIATE_TEST_SUITE_P(
    Clips, BlockTableTest,
    ::testing::Values(BlockCase{"ThreeSecondsMono22k", 1, 22050, 66150, 3, 44100, 44100},
                      BlockCase{"ThreeAndAHalfSecondsMono22k", 1, 22050, 77175, 4, 44100, 22050},
                      BlockCase{"TwoSecondsStereo44k", 2, 44100, 88200, 2, 176400, 176400},
                      BlockCase{"OneFrameOverTwoSeconds", 2, 44100, 88201, 3, 176400, 4},
                      // Up to a second: two halves, the first taking the odd frame.
                      BlockCase{"HalfSecondInHalves", 2, 44100, 22050, 2, 44100, 44100},
                      BlockCase{"OddFramesInHalves", 1, 22050, 5, 2, 6, 4},
                      BlockCase{"ExactlyOneSecondInHalves", 1, 22050, 22050, 2, 22050, 22050},
                      BlockCase{"OneFrameIsOneBlock", 1, 22050, 1, 1, 2, 2},
                      BlockCase{"NothingIsNoBlocks", 1, 22050, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerBasicsTest, BlockTableFailsForAFormatWithoutBytesPerSecond) {
    WavePlayer p;
    FillClip(p, 2, 44100, 100);
    // Cleared after FillClip, so the samples are in place and the missing rate alone makes the
    // table fail. The player must be left without a table, not with a partial one.
    p.format.samplesPerSec = 0;
    EXPECT_FALSE(p.PrepareBlocks());
    EXPECT_EQ(p.blockCount, 0);
    EXPECT_FALSE(p.blocks);
}

// The mode is settled in the constructor by whether a thread can be started at that moment.
TEST_F(PlayerBasicsTest, TheModeIsThreadsWhenAThreadCanBeMade) {
    EXPECT_TRUE(WavePlayer().threadMode);
    headless::FailThreadStart(true);
    EXPECT_FALSE(WavePlayer().threadMode);
}

enum class Mode { Thread, Completion };
void PrintTo(Mode m, std::ostream* os) {
    *os << (m == Mode::Thread ? "thread mode" : "completion mode");
}

class PlayerTest : public test::HeadlessAudioTest, public ::testing::WithParamInterface<Mode> {
  protected:
    // A player in the mode under test with `seconds` of stereo 44.1 kHz SampleAt frames.
    std::unique_ptr<WavePlayer> MakePlayer(double seconds) {
        // Thread starts fail only while the player is constructed, because that is where the mode
        // is chosen. Clearing the switch at once keeps it from affecting anything the test does
        // later.
        headless::FailThreadStart(GetParam() == Mode::Completion);
        auto p = std::make_unique<WavePlayer>();
        headless::FailThreadStart(false);
        FillClip(*p, 2, kRate, uint32_t(seconds * kRate));
        EXPECT_TRUE(p->PrepareBlocks());
        return p;
    }
};

// Two blocks are queued at the start and one more for each that finishes, so seven seconds give 2
// + 7 = 9 writes and 7 completions.
TEST_P(PlayerTest, LoopingTrackIsQueuedInOrderEachBlockAfterTheOneTwoBeforeHasFinished) {
    auto p = MakePlayer(3);
    ASSERT_EQ(p->blockCount, 3);
    p->Play(true);
    for (int s = 0; s < 7; ++s)
        headless::RenderAudio(1000);
    const auto events = BlockEvents(*p);
    EXPECT_EQ(Writes(events), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    int writes = 0, dones = 0;
    for (const auto& e : events) {
        if (!e.write) {
            EXPECT_EQ(e.block, dones % 3) << "blocks finish in the order they were queued";
            ++dones;
            continue;
        }
        // The first two writes come from Play itself. From then on write n must follow exactly n -
        // 1 completions: fewer would mean three blocks queued, more would mean that the queue had
        // run down to nothing.
        if (writes >= 2) {
            EXPECT_EQ(dones, writes - 1) << "write " << writes;
        }
        ++writes;
    }
    EXPECT_EQ(dones, 7);
    EXPECT_EQ(Slice(headless::CapturedAudio(), 3 * kRate, kRate), ExpectedStereo(0, kRate))
        << "after the last block comes block 0 again";
}

// The capture is 13230 frames of music (300 ms), 4410 of silence while paused, and then the music
// from frame 13230 on. The resumed part therefore starts at output frame 17640.
TEST_P(PlayerTest, PauseThenPlayContinuesAtTheSameSample) {
    auto p = MakePlayer(3);
    p->Play(true);
    headless::RenderAudioFrames(13230);
    p->Pause();
    EXPECT_TRUE(p->paused);
    EXPECT_FALSE(p->playing);
    headless::RenderAudioFrames(4410);
    p->Play(true);
    EXPECT_TRUE(p->playing);
    headless::RenderAudioFrames(kRate);
    const auto out = headless::CapturedAudio();
    EXPECT_EQ(Slice(out, 0, 13230), ExpectedStereo(0, 13230));
    EXPECT_EQ(Slice(out, 13230, 4410), std::vector<int16_t>(4410 * 2, 0));
    EXPECT_EQ(Slice(out, 17640, kRate), ExpectedStereo(13230, 13230 + kRate));
    EXPECT_EQ(Opens(), 1) << "resuming opens nothing";
}

TEST_P(PlayerTest, PauseOnAPlayerThatIsNotPlayingChangesNothing) {
    auto p = MakePlayer(2);
    p->Pause();
    EXPECT_FALSE(p->paused);
    p->Play(true);
    p->Pause();
    // The second Pause finds the player no longer playing and must leave the paused state alone,
    // or the next Play could not resume.
    p->Pause();
    EXPECT_TRUE(p->paused);
    p->Play(true);
    EXPECT_TRUE(p->playing);
    EXPECT_FALSE(p->paused);
}

// A paused stream completes no blocks, so Stop has to resume it before it can wait for the queue
// to drain. Half of block 0 and all of block 1 remain, 1500 ms in all, and the upper bound leaves
// no room for block 2.
TEST_P(PlayerTest, StopWhilePausedResumesThenDrainsTheQueuedBlocks) {
    auto p = MakePlayer(3);
    p->Play(true);
    headless::RenderAudioFrames(kRate / 2);
    p->Pause();
    headless::ClearCapturedAudio();
    const uint32_t before = platform::TickCount();
    p->Stop();
    const uint32_t took = platform::TickCount() - before;
    EXPECT_GE(took, 1500u) << "the rest of block 0 and block 1 play out";
    EXPECT_LE(took, 1650u);
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
    EXPECT_FALSE(p->playing);
    EXPECT_FALSE(p->paused);
    const auto out = headless::CapturedAudio();
    EXPECT_EQ(Slice(out, 0, kRate * 3 / 2), ExpectedStereo(kRate / 2, 2 * kRate));
    EXPECT_TRUE(Silent(out, kRate * 3 / 2)) << "nothing is queued after the stop request";
    EXPECT_EQ(Writes(BlockEvents(*p)), (std::vector<int>{0, 1}));
}

// The unchanged clock and the empty log show that without a stream there is nothing to wait for
// and none is opened.
TEST_P(PlayerTest, StopOnANeverPlayedPlayerReturnsAtOnce) {
    auto p = MakePlayer(2);
    const uint32_t before = platform::TickCount();
    p->Stop();
    EXPECT_EQ(platform::TickCount(), before);
    EXPECT_TRUE(headless::AudioLog().empty());
}

TEST_P(PlayerTest, StopThenPlayStartsAgainFromBlockZero) {
    auto p = MakePlayer(3);
    p->Play(true);
    headless::RenderAudio(1500);
    p->Stop();
    // Stop plays out the blocks still queued, and those samples are captured too. They are cleared
    // so that frame 0 of the capture is the first frame of the new play.
    headless::ClearCapturedAudio();
    p->Play(true);
    headless::RenderAudio(500);
    EXPECT_EQ(Slice(headless::CapturedAudio(), 0, kRate / 2), ExpectedStereo(0, kRate / 2));
    // Stop closed the first stream, so the second Play needs one of its own.
    EXPECT_EQ(Opens(), 2);
}

// Half a second is cut into two blocks of 11025 frames, so one is queued while the other plays.
// The two seconds rendered hold four passes, each starting 22050 frames after the one before.
TEST_P(PlayerTest, ATrackOfOneBlockLoopsWithoutAGap) {
    auto p = MakePlayer(0.5);
    p->Play(true);
    headless::RenderAudioFrames(4 * kRate / 2);
    const auto out = headless::CapturedAudio();
    for (int pass = 0; pass < 4; ++pass)
        EXPECT_EQ(Slice(out, size_t(pass) * kRate / 2, kRate / 2), ExpectedStereo(0, kRate / 2)) << pass;
}

// 2.5 seconds make three blocks, the last of half a second. When it ends the player stops
// reporting that it plays, and the final half second rendered is silent. The next Play starts from
// the beginning, and only its own stream may be open afterwards.
TEST_P(PlayerTest, APlayWithoutLoopEndsAfterTheLastBlockAndCanBePlayedAgain) {
    auto p = MakePlayer(2.5);
    p->Play(false);
    headless::RenderAudio(3000);
    EXPECT_EQ(Writes(BlockEvents(*p)), (std::vector<int>{0, 1, 2})) << "nothing beyond the last block";
    EXPECT_FALSE(p->playing) << "a play that ran out reports it";
    const auto out = headless::CapturedAudio();
    EXPECT_EQ(Slice(out, 0, kRate * 5 / 2), ExpectedStereo(0, kRate * 5 / 2));
    EXPECT_TRUE(Silent(out, kRate * 5 / 2));
    headless::ClearCapturedAudio();
    p->Play(false);
    EXPECT_TRUE(p->playing);
    headless::RenderAudio(100);
    EXPECT_EQ(Slice(headless::CapturedAudio(), 0, 4410), ExpectedStereo(0, 4410));
    EXPECT_EQ(headless::OpenAudioStreams(), 1u) << "the silent stream of the first play was closed";
}

TEST_P(PlayerTest, PlayWhilePlayingDoesNothing) {
    auto p = MakePlayer(3);
    p->Play(true);
    headless::RenderAudio(200);
    p->Play(true);
    headless::RenderAudio(200);
    EXPECT_EQ(Opens(), 1);
    // 17640 frames are the 400 ms rendered in two parts; a second Play that restarted the track
    // would show up at frame 8820.
    EXPECT_EQ(Slice(headless::CapturedAudio(), 0, 17640), ExpectedStereo(0, 17640));
}

TEST_P(PlayerTest, VolumeGoesToTheOpenStreamAndIsStoredOtherwise) {
    auto p = MakePlayer(3);
    EXPECT_EQ(p->GetVolume(), 0xFFFFu);
    p->SetVolume(0x12345678);
    EXPECT_EQ(p->GetVolume(), 0x12345678u);
    p->Play(true);
    // Play does not carry the stored value over to the stream it opens, so a caller that wants
    // another volume has to set it again after Play.
    EXPECT_EQ(p->GetVolume(), platform::kFullVolume) << "a new stream plays at full volume";
    p->SetVolume(0x40008000);
    EXPECT_EQ(p->GetVolume(), 0x40008000u);
    headless::RenderAudioFrames(10);
    const auto out = headless::CapturedAudio();
    // Frame 9 is the last of the ten rendered. The left channel takes the low word, 0x8000, and is
    // scaled by 0x8001 / 65536; the right takes the high word, 0x4000, and is scaled by exactly a
    // quarter.
    EXPECT_EQ(out[2 * 9], int16_t((int32_t(test::SampleAt(9, 0)) * 0x8001) >> 16));
    EXPECT_EQ(out[2 * 9 + 1], int16_t((int32_t(test::SampleAt(9, 1)) * 0x4000) >> 16));
}

// What the game does on leaving a day for the menu: silence, stop, put both volumes back.
TEST_P(PlayerTest, TheGamesStopSequenceDrainsSilentlyAndRestoresBothVolumes) {
    VoicePool pool;
    pool.Open(32, 1, 16, 22050);
    pool.SetVolume(0xC000C000);
    auto p = MakePlayer(3);
    p->SetVolume(pool.GetVolume());
    p->Play(true);
    // The volume is set a second time because Play has just put the new stream at full volume.
    p->SetVolume(pool.GetVolume());
    headless::RenderAudio(300);
    // Both volumes are read before the music is muted; reading them later would save the zero.
    const uint32_t poolVolume = pool.GetVolume(), musicVolume = p->GetVolume();
    // Muting comes before Stop, which plays out what is queued. The capture is cleared in between
    // so that it holds only the draining blocks.
    p->SetVolume(0);
    headless::ClearCapturedAudio();
    p->Stop();
    // The stream is closed by now, so this value is only stored in the player, and GetVolume
    // answers from there.
    p->SetVolume(musicVolume);
    pool.SetVolume(poolVolume);
    EXPECT_TRUE(Silent(headless::CapturedAudio(), 0));
    EXPECT_EQ(p->GetVolume(), 0xC000C000u);
    EXPECT_EQ(pool.GetVolume(), 0xC000C000u);
}

// A failed open must leave the player as if it had not been started, so that Stop returns without
// waiting for blocks that were not queued.
TEST_P(PlayerTest, NoOutputDeviceLeavesTheMusicSilent) {
    headless::ConfigureAudio({.devices = 0});
    auto p = MakePlayer(2);
    p->Play(true);
    EXPECT_FALSE(p->playing);
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
    const uint32_t before = platform::TickCount();
    p->Stop();
    EXPECT_EQ(platform::TickCount(), before);
}

// The stream opens but takes no block. Play has to close it again and leave the player idle, since
// no completion would ever arrive to move the queue on, and a later Play must be able to start
// afresh.
TEST_P(PlayerTest, ARefusedBlockAbandonsTheStartAndClosesTheStream) {
    auto p = MakePlayer(2);
    headless::FailAudioWrites(true);
    p->Play(true);
    EXPECT_FALSE(p->playing);
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
    headless::FailAudioWrites(false);
    p->Play(true);
    EXPECT_TRUE(p->playing);
}

TEST_P(PlayerTest, APlayerThatIsNotLoadedDoesNothing) {
    auto p = MakePlayer(2);
    p->loaded = false;
    p->Play(true);
    EXPECT_FALSE(p->playing);
    // The empty log shows that the check comes before a stream is opened.
    EXPECT_TRUE(headless::AudioLog().empty());
}

// At 700 ms two blocks are still queued, and both point into the player's samples. Destruction
// therefore has to end the stream before that memory goes.
TEST_P(PlayerTest, DestroyingAPlayingPlayerStopsAndClosesEverything) {
    auto p = MakePlayer(3);
    p->Play(true);
    headless::RenderAudio(700);
    p.reset();
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayerTest, ::testing::Values(Mode::Thread, Mode::Completion),
                         [](const auto& info) {
                             return info.param == Mode::Thread ? "Thread" : "Completion";
                         });

// Here the constructor could start a thread but Play cannot, so the player changes mode at that
// point and keeps to it. In the second play, four seconds complete four blocks: 2 + 4 = 6 writes.
TEST_F(PlayerBasicsTest, WithoutAFeederThreadTheMusicFallsBackToCompletions) {
    WavePlayer p;
    ASSERT_TRUE(p.threadMode);
    FillClip(p, 2, kRate, 3 * kRate);
    ASSERT_TRUE(p.PrepareBlocks());
    headless::FailThreadStart(true);
    p.Play(true);
    EXPECT_FALSE(p.threadMode);
    headless::RenderAudio(1000);
    p.Stop();  // must not wait for a feeder that never ran
    EXPECT_EQ(headless::OpenAudioStreams(), 0u);
    // Drops the writes of the first play, which would otherwise come before those being compared.
    headless::ClearAudioLog();
    p.Play(true);
    headless::RenderAudio(4000);
    EXPECT_EQ(Writes(BlockEvents(p)), (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

}  // namespace
}  // namespace bonko

namespace bonko {
namespace {

// The routine gets its player through this pointer, so it must be set before the other stream's
// block can finish.
WavePlayer* pauseTarget = nullptr;
void PauseTheMusic(platform::WaveOutHandle, uintptr_t, WaveHeader*) {
    pauseTarget->Pause();
}

// The completion of a block can come just after the music was paused (on the SDL backend the
// notification thread lags the mix). Here another stream's routine pauses the music within the
// same batch of notifications, just before the music's own block-done arrives.
TEST_F(PlayerBasicsTest, ABlockFinishingAsTheMusicPausesIsStillFollowedByTheNext) {
    // Without a feeder thread the music's own completion queues the next block, which is the path
    // this test needs.
    headless::FailThreadStart(true);
    WavePlayer p;
    headless::FailThreadStart(false);
    FillClip(p, 2, kRate, 3 * kRate);
    ASSERT_TRUE(p.PrepareBlocks());
    pauseTarget = &p;
    // One second of silent stereo is 176400 bytes, the same length as block 0. Both blocks
    // therefore end together, and the silence leaves the captured music unchanged.
    std::vector<int16_t> second(kRate * 2, 0);
    WaveHeader h;
    h.data = reinterpret_cast<const uint8_t*>(second.data());
    h.length = uint32_t(second.size() * 2);
    platform::WaveOutHandle s = nullptr;
    ASSERT_EQ(platform::WaveOutOpen(&s, platform::PcmFormat(2, 16, kRate), &PauseTheMusic, 0),
              platform::WaveResult::Ok);
    platform::WaveOutPrepareHeader(s, &h);
    p.Play(true);
    platform::WaveOutWrite(s, &h);  // finishes with block 0, and is notified first
    headless::RenderAudio(1000);
    EXPECT_TRUE(p.paused);
    headless::RenderAudio(500);
    p.Play(true);
    headless::RenderAudio(2000);
    // Block 2 is written on the completion that arrives while paused, blocks 0 and 1 on the two
    // that follow after resuming. Ignoring the first of these would leave only block 1 queued and
    // the list one write short.
    EXPECT_EQ(Writes(BlockEvents(p)), (std::vector<int>{0, 1, 2, 0, 1}));
    const auto out = headless::CapturedAudio();
    // One second of music and half a second of pause come first, so the music goes on at 1.5
    // seconds of output with the first frame of block 1.
    EXPECT_EQ(Slice(out, kRate * 3 / 2, 2 * kRate), ExpectedStereo(kRate, 3 * kRate))
        << "no gap after resuming";
    platform::WaveOutClose(s);
}

}  // namespace
}  // namespace bonko
