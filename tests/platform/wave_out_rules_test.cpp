// The rules of the wave-out operations, the same on every backend.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/wave_out.h"
#include "tests/platform/backend_driver.h"

namespace bonko {
namespace {

using namespace platform;

// 50 ms (or `samples`) of a 22.05 kHz mono tone-free ramp.
struct Block {
    // The header points straight into this buffer, so a block must stay alive and its samples
    // unmoved for as long as its header is queued.
    std::vector<int16_t> pcm;
    WaveHeader header;
    // The samples all have the value 1000. The default 1102 samples at 22050 per second last just
    // under 50 ms.
    explicit Block(size_t samples = 1102) : pcm(samples, 1000) {
        header.data = reinterpret_cast<const uint8_t*>(pcm.data());
        // The length counts bytes, not samples: 1102 samples of two bytes each give 2204.
        header.length = uint32_t(pcm.size() * 2);
    }
};

bool IsDone(const WaveHeader& h) {
    return h.flags.load() & kHeaderDone;
}

class WaveOutRulesTest : public ::testing::Test {
  protected:
    void SetUp() override { test::UseTestBackend(); }
    const AudioFormat format = PcmFormat(1, 16, 22050);
};

// Opening with a null routine is refused, so tests that only watch the header flags pass this one.
void Ignore(WaveOutHandle, uintptr_t, WaveHeader*) {}

TEST_F(WaveOutRulesTest, OnlySixteenBitMonoOrStereoPcmOpens) {
    struct Case {
        const char* name;
        AudioFormat format;
    };
    // Both start from a format that opens and then get one field spoiled, so a refusal can only
    // come from that field.
    AudioFormat badTag = PcmFormat(1, 16, 22050), badAlign = PcmFormat(2, 16, 44100);
    badTag.formatTag = 2;
    // Two channels of 16 bits make 4 bytes per sample frame, so 2 contradicts the other fields.
    badAlign.blockAlign = 2;
    for (const Case& c : {Case{"8-bit", PcmFormat(1, 8, 22050)}, Case{"3 channels", PcmFormat(3, 16, 22050)},
                          Case{"no channels", PcmFormat(0, 16, 22050)}, Case{"rate 0", PcmFormat(1, 16, 0)},
                          Case{"not PCM", badTag}, Case{"wrong alignment", badAlign}}) {
        // The handle starts as a non-null value so that the check for null proves the failed open
        // cleared it.
        WaveOutHandle s = reinterpret_cast<WaveOutHandle>(1);
        EXPECT_EQ(WaveOutOpen(&s, c.format, &Ignore, 0), WaveResult::BadFormat) << c.name;
        EXPECT_EQ(s, nullptr) << c.name;
    }
    EXPECT_EQ(WaveOutOpen(nullptr, format, &Ignore, 0), WaveResult::InvalidParam);
    WaveOutHandle s = nullptr;
    EXPECT_EQ(WaveOutOpen(&s, format, nullptr, 0), WaveResult::InvalidParam);
    // The stream can also be opened with an event in place of the routine, and an empty pointer
    // there is refused like a null routine.
    EXPECT_EQ(WaveOutOpen(&s, format, std::shared_ptr<Event>()), WaveResult::InvalidParam);
}

TEST_F(WaveOutRulesTest, ABlockIsPreparedQueuedOnceAndHeldUntilItHasPlayed) {
    WaveOutHandle s = nullptr;
    ASSERT_EQ(WaveOutOpen(&s, format, &Ignore, 0), WaveResult::Ok);
    Block b;
    EXPECT_EQ(WaveOutWrite(s, &b.header), WaveResult::Unprepared);
    EXPECT_EQ(WaveOutPrepareHeader(s, &b.header), WaveResult::Ok);
    ASSERT_EQ(WaveOutWrite(s, &b.header), WaveResult::Ok);
    // Masking both bits checks two things at once: the block is in the queue and it is not done.
    EXPECT_EQ(b.header.flags.load() & (kHeaderDone | kHeaderInQueue), kHeaderInQueue);
    EXPECT_EQ(WaveOutWrite(s, &b.header), WaveResult::StillPlaying);
    EXPECT_EQ(WaveOutUnprepareHeader(s, &b.header), WaveResult::StillPlaying);
    // A refused close must leave the stream working, since the same handle goes on playing the
    // block below.
    EXPECT_EQ(WaveOutClose(s), WaveResult::StillPlaying);
    ASSERT_TRUE(test::PlayUntil([&] { return IsDone(b.header); }, 2000));
    EXPECT_FALSE(b.header.flags.load() & kHeaderInQueue);
    EXPECT_EQ(WaveOutUnprepareHeader(s, &b.header), WaveResult::Ok);
    EXPECT_FALSE(b.header.flags.load() & kHeaderPrepared);
    // Closing is itself the condition, so a stream that still answers StillPlaying just after the
    // done bit is asked again instead of failing the test.
    ASSERT_TRUE(test::PlayUntil([&] { return WaveOutClose(s) == WaveResult::Ok; }, 2000));
    uint32_t volume = 0;
    // The variable still holds the old handle value, and each call has to recognise it as closed.
    EXPECT_EQ(WaveOutClose(s), WaveResult::InvalidHandle);
    EXPECT_EQ(WaveOutWrite(s, &b.header), WaveResult::InvalidHandle);
    EXPECT_EQ(WaveOutGetVolume(s, &volume), WaveResult::InvalidHandle);
}

// The counters are atomic because the routine may run on another thread than the test that reads
// them.
struct Seen {
    std::atomic<int> calls{0};
    std::atomic<bool> doneDuringRoutine{false};
    std::atomic<int> requeues{0};
    WaveHeader* order[4] = {};
};

void Record(WaveOutHandle s, uintptr_t instance, WaveHeader* h) {
    auto* seen = reinterpret_cast<Seen*>(instance);
    // The old count is the index, so the first call fills slot 0. Calls after the fourth are still
    // counted but no longer stored.
    const int n = seen->calls++;
    if (n < 4) seen->order[n] = h;
    if (h->flags.load() & kHeaderDone) seen->doneDuringRoutine = true;
    if (seen->requeues > 0) {
        // The count drops before the write, so a value of 1 queues again from the first call only
        // and the chain ends.
        --seen->requeues;
        // The header is still prepared here, so it can be queued again from inside its own
        // routine. The result is not looked at; the third call in the test shows that it worked.
        WaveOutWrite(s, h);
    }
}

TEST_F(WaveOutRulesTest, TheRoutineRunsOncePerBlockInOrderBeforeTheBlockIsDone) {
    Seen seen;
    seen.requeues = 1;
    WaveOutHandle s = nullptr;
    ASSERT_EQ(WaveOutOpen(&s, format, &Record, reinterpret_cast<uintptr_t>(&seen)), WaveResult::Ok);
    Block a, b;
    for (Block* x : {&a, &b}) {
        WaveOutPrepareHeader(s, &x->header);
        ASSERT_EQ(WaveOutWrite(s, &x->header), WaveResult::Ok);
    }
    // Three calls are expected: a, b, then a again, because the second write of a lands behind b.
    // Waiting for the done bit of a as well lets the third routine finish before its record is
    // read.
    ASSERT_TRUE(test::PlayUntil([&] { return seen.calls == 3 && IsDone(a.header); }, 3000));
    EXPECT_EQ(seen.order[0], &a.header);
    EXPECT_EQ(seen.order[1], &b.header);
    EXPECT_EQ(seen.order[2], &a.header) << "the routine queued it again";
    EXPECT_FALSE(seen.doneDuringRoutine);
    EXPECT_TRUE(IsDone(b.header));
    ASSERT_TRUE(test::PlayUntil([&] { return WaveOutClose(s) == WaveResult::Ok; }, 2000));
    // The count is read again after the close to show that closing adds no further call.
    EXPECT_EQ(seen.calls, 3);
}

TEST_F(WaveOutRulesTest, AnEventStreamSetsTheEventAfterTheDoneBit) {
    auto event = CreateAutoResetEvent();
    WaveOutHandle s = nullptr;
    ASSERT_EQ(WaveOutOpen(&s, format, event), WaveResult::Ok);
    Block b;
    WaveOutPrepareHeader(s, &b.header);
    WaveOutWrite(s, &b.header);
    // A wait of 0 only polls: queuing the block must not set the event.
    EXPECT_FALSE(event->Wait(0));
    ASSERT_TRUE(test::PlayUntil([&] { return IsDone(b.header); }, 2000));
    // The done bit is set first, so the event may follow a moment later and gets some time to
    // arrive.
    EXPECT_TRUE(event->Wait(1000));
    ASSERT_TRUE(test::PlayUntil([&] { return WaveOutClose(s) == WaveResult::Ok; }, 2000));
}

TEST_F(WaveOutRulesTest, AResetDropsTheQueuedBlocksAtOnceWithoutTheirNotifications) {
    Seen seen;
    WaveOutHandle s = nullptr;
    ASSERT_EQ(WaveOutOpen(&s, format, &Record, reinterpret_cast<uintptr_t>(&seen)), WaveResult::Ok);
    // At 22050 samples per second these last two seconds each, so neither can play out before the
    // reset.
    Block a(44100), b(44100);
    for (Block* x : {&a, &b}) {
        WaveOutPrepareHeader(s, &x->header);
        ASSERT_EQ(WaveOutWrite(s, &x->header), WaveResult::Ok);
    }
    // Both headers are checked straight after this call without playing on, so the reset has to
    // mark them done before it returns.
    EXPECT_EQ(WaveOutReset(s), WaveResult::Ok);
    for (Block* x : {&a, &b})
        EXPECT_EQ(x->header.flags.load() & (kHeaderDone | kHeaderInQueue), kHeaderDone);
    EXPECT_EQ(WaveOutClose(s), WaveResult::Ok) << "nothing is left to wait for";
    // The routine is not called for a dropped block, unlike for one that has played.
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(WaveOutReset(s), WaveResult::InvalidHandle);

    auto event = CreateAutoResetEvent();
    ASSERT_EQ(WaveOutOpen(&s, format, event), WaveResult::Ok);
    Block c(44100);
    WaveOutPrepareHeader(s, &c.header);
    WaveOutWrite(s, &c.header);
    EXPECT_EQ(WaveOutReset(s), WaveResult::Ok);
    // An event stream differs from a routine stream here: the reset does set the event, and has
    // done so by the time it returns, as a wait of 0 succeeds.
    EXPECT_TRUE(event->Wait(0)) << "whoever waits for the block wakes";
    EXPECT_EQ(WaveOutClose(s), WaveResult::Ok);
}

TEST_F(WaveOutRulesTest, APausedStreamHoldsItsBlockUntilRestarted) {
    WaveOutHandle s = nullptr;
    ASSERT_EQ(WaveOutOpen(&s, format, &Ignore, 0), WaveResult::Ok);
    Block b;
    WaveOutPrepareHeader(s, &b.header);
    // The pause comes before the write, so no part of the block can play before the stream is
    // held.
    EXPECT_EQ(WaveOutPause(s), WaveResult::Ok);
    WaveOutWrite(s, &b.header);
    // Here the wait is meant to run out: the block is only about 50 ms long and would be done if
    // the pause did not hold it.
    EXPECT_FALSE(test::PlayUntil([&] { return IsDone(b.header); }, 300));
    EXPECT_EQ(WaveOutRestart(s), WaveResult::Ok);
    EXPECT_TRUE(test::PlayUntil([&] { return IsDone(b.header); }, 2000));
    ASSERT_TRUE(test::PlayUntil([&] { return WaveOutClose(s) == WaveResult::Ok; }, 2000));
}

TEST_F(WaveOutRulesTest, EachStreamHasItsOwnVolumeStartingFull) {
    WaveOutHandle a = nullptr, b = nullptr;
    ASSERT_EQ(WaveOutOpen(&a, format, &Ignore, 0), WaveResult::Ok);
    // The second stream is open at the same time and in another format, so a volume shared between
    // streams would show up below.
    ASSERT_EQ(WaveOutOpen(&b, PcmFormat(2, 16, 44100), &Ignore, 0), WaveResult::Ok);
    uint32_t volume = 0;
    EXPECT_EQ(WaveOutGetVolume(a, &volume), WaveResult::Ok);
    EXPECT_EQ(volume, kFullVolume);
    // The two halves differ, so swapping, merging or rounding them would change the value that is
    // read back.
    EXPECT_EQ(WaveOutSetVolume(a, 0x1234ABCD), WaveResult::Ok);
    WaveOutGetVolume(a, &volume);
    EXPECT_EQ(volume, 0x1234ABCDu);
    WaveOutGetVolume(b, &volume);
    EXPECT_EQ(volume, kFullVolume);
    EXPECT_EQ(WaveOutGetVolume(a, nullptr), WaveResult::InvalidParam);
    // Nothing was ever written to either stream, so both close at the first attempt.
    EXPECT_EQ(WaveOutClose(a), WaveResult::Ok);
    EXPECT_EQ(WaveOutClose(b), WaveResult::Ok);
}

}  // namespace
}  // namespace bonko
