// The headless output itself: conversion, devices, the clock.
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "platform/clock.h"
#include "platform/wave_out.h"

namespace bonko {
namespace {

using namespace platform;

// Streams are opened with this callback because the tests follow completion through the header's
// flags instead.
void Ignore(WaveOutHandle, uintptr_t, WaveHeader*) {}

class HeadlessOutputTest : public test::HeadlessAudioTest {
  protected:
    // Opens a stream and queues `clip` on it.
    WaveOutHandle Start(SoundClip& clip, WaveHeader& h) {
        WaveOutHandle s = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function with
        // a result.
        EXPECT_EQ(WaveOutOpen(&s, clip.format, &Ignore, 0), WaveResult::Ok);
        h.data = clip.samples;
        h.length = clip.length;
        WaveOutPrepareHeader(s, &h);
        EXPECT_EQ(WaveOutWrite(s, &h), WaveResult::Ok);
        return s;
    }
};

TEST_F(HeadlessOutputTest, MonoAtHalfTheRatePlaysEachSampleTwiceOnBothChannels) {
    SoundClip clip;
    test::FillClip(clip, 1, 22050, 100);
    WaveHeader h;
    Start(clip, h);
    // 100 source frames at half the output rate fill 200 output frames, so after 199 the second
    // copy of source frame 99 is still due.
    headless::RenderAudioFrames(199);
    EXPECT_FALSE(h.flags.load() & kHeaderDone) << "the last sample is still to play";
    headless::RenderAudioFrames(1);
    EXPECT_TRUE(h.flags.load() & kHeaderDone);
    const auto out = headless::CapturedAudio();
    ASSERT_EQ(out.size(), 400u);
    for (uint32_t i = 0; i < 200; ++i) {
        EXPECT_EQ(out[2 * i], test::SampleAt(i / 2, 0)) << i;
        EXPECT_EQ(out[2 * i + 1], test::SampleAt(i / 2, 0)) << i;
    }
}

TEST_F(HeadlessOutputTest, AFasterSourceSkipsSamplesAndFinishesOnTime) {
    headless::ConfigureAudio({.rate = 22050});
    SoundClip clip;
    test::FillClip(clip, 2, 44100, 1000);
    WaveHeader h;
    Start(clip, h);
    headless::RenderAudioFrames(500);
    EXPECT_TRUE(h.flags.load() & kHeaderDone);
    const auto out = headless::CapturedAudio();
    // Output frame i takes source frame 2i, so 499 takes 998. The right channel is the negated
    // left, which makes swapped channels show.
    for (uint32_t i : {0u, 1u, 250u, 499u})
        EXPECT_EQ(out[2 * i + 1], test::SampleAt(2 * i, 1)) << i;
}

TEST_F(HeadlessOutputTest, ZeroDevicesRefuseEveryStream) {
    headless::ConfigureAudio({.devices = 0});
    EXPECT_EQ(WaveOutDeviceCount(), 0u);
    WaveOutHandle s = nullptr;
    EXPECT_EQ(WaveOutOpen(&s, PcmFormat(1, 16, 22050), &Ignore, 0), WaveResult::NoDevice);
}

TEST_F(HeadlessOutputTest, WhileTiedToTheClockSleepingPlaysAsLong) {
    SoundClip clip;
    test::FillClip(clip, 2, 44100, 44100);
    WaveHeader h;
    Start(clip, h);
    // Sleeping and advancing the ticks both move the clock: 250 + 250 ms at 44100 Hz is 22050
    // frames.
    platform::Sleep(250);
    headless::AdvanceTicks(250);
    EXPECT_EQ(headless::RenderedAudioFrames(), 22050u);
    headless::TieAudioToClock(false);
    // Were the output still tied, this half second would play the clip's remaining 22050 frames
    // and mark its header done.
    platform::Sleep(500);
    EXPECT_EQ(headless::RenderedAudioFrames(), 22050u);
    EXPECT_FALSE(h.flags.load() & kHeaderDone);
}

TEST_F(HeadlessOutputTest, MillisecondsThatDoNotDivideTheRateAddUpExactly) {
    headless::ConfigureAudio({.rate = 22050});
    // One millisecond is 22.05 frames. Dropping the fraction on each call would end at 22000, so
    // the remainder has to carry over.
    for (int i = 0; i < 1000; ++i)
        headless::RenderAudio(1);
    EXPECT_EQ(headless::RenderedAudioFrames(), 22050u);
}

}  // namespace
}  // namespace bonko
