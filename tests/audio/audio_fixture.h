// Shared pieces of the audio tests: a fresh process on a capturing headless output, and clips of
// known samples.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/sound_clip.h"
#include "platform/headless/headless.h"
#include "tests/support/fresh_process.h"

namespace bonko::test {

// The sample of frame `i`, channel `c` in the clips below: never zero, never repeating within
// a few seconds, so that any misplaced sample shows.
inline int16_t SampleAt(uint32_t i, int c) {
    const int16_t v = int16_t(1 + (i * 7 + i / 3000) % 20000);
    return c == 0 ? v : int16_t(-v);
}

// Fills `clip` with `frames` frames of SampleAt in the given format, as a decoder would.
inline void FillClip(SoundClip& clip, uint16_t channels, uint32_t rate, uint32_t frames) {
    const size_t bytes = size_t(frames) * channels * 2;
    clip.ownedSamples.reset(static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1)));
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const int16_t s = SampleAt(i, c);
            std::memcpy(clip.ownedSamples.get() + (size_t(i) * channels + c) * 2, &s, 2);
        }
    clip.samples = clip.ownedSamples.get();
    clip.length = uint32_t(bytes);
    clip.format = platform::PcmFormat(channels, 16, rate);
    clip.loaded = true;
}

// The stereo output frames a stereo clip of SampleAt frames [from, to) plays as at full volume
// when its rate is the output rate.
inline std::vector<int16_t> ExpectedStereo(uint32_t from, uint32_t to) {
    std::vector<int16_t> out;
    for (uint32_t i = from; i < to; ++i) {
        out.push_back(SampleAt(i, 0));
        out.push_back(SampleAt(i, 1));
    }
    return out;
}

// A fresh process whose headless output keeps what it plays; the sound bank is emptied after each test.
class HeadlessAudioTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        headless::SetAudioCapture(true);
    }
};

}  // namespace bonko::test
