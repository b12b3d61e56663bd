// The voice tools: the pitch tracker that tells the speakers apart, and bonko-voice turning a
// synthesiser's WAV into a game clip.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/scratch.h"
#include "tools/synth/dsp.h"
#include "tools/synth/loudness.h"
#include "tools/synth/voices.h"
#include "tools/voice/pitch.h"

namespace bonko::synth {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A buzz like a voiced vowel: harmonics of `hz` falling off as 1/n, gliding to `toHz`.
Pcm Buzz(int rate, double hz, double toHz, double seconds, double amplitude) {
    Pcm pcm;
    pcm.rate = rate;
    double phase = 0;
    for (int i = 0; i < int(seconds * rate); ++i) {
        phase += (hz + (toHz - hz) * i / (seconds * rate)) / rate;
        double v = 0;
        for (int k = 1; k <= 12; ++k)
            v += std::sin(2 * kPi * k * phase) / k;
        pcm.samples.push_back(float(amplitude * v));
    }
    return pcm;
}

TEST(Pitch, FindsTheFundamentalOfLowAndHighVoices) {
    for (double hz : {45.0, 55.0, 90.0, 140.0, 215.0, 400.0}) {
        const PitchFigures p = SummarisePitch(TrackPitch(Buzz(22050, hz, hz, 1.0, 0.2)));
        EXPECT_GT(p.voicedFrames, 90) << hz;
        EXPECT_NEAR(p.median, hz, hz * 0.01) << hz;
    }
    // A glide from 100 to 200 Hz: the median in the middle, the percentiles near the ends.
    const PitchFigures glide = SummarisePitch(TrackPitch(Buzz(22050, 100, 200, 1.0, 0.2)));
    EXPECT_NEAR(glide.median, 150, 4);
    EXPECT_NEAR(glide.low, 110, 4);
    EXPECT_NEAR(glide.high, 190, 4);
    EXPECT_DOUBLE_EQ(Semitones(220, 110), 12);
    EXPECT_NEAR(Semitones(55, 90), -8.53, 0.01);  // the CEO under the boss
}

TEST(Pitch, NoiseSilenceAndWrongInputAreNotVoiced) {
    Pcm noise;
    noise.rate = 22050;
    Noise source(3);
    for (int i = 0; i < 22050; ++i)
        noise.samples.push_back(0.3f * source.Next());
    EXPECT_LT(SummarisePitch(TrackPitch(noise)).voicedFrames, 10);
    // A loud vowel then a whisper 40 dB down: only the vowel counts.
    Pcm quietTail = Buzz(22050, 120, 120, 0.5, 0.3);
    const Pcm tail = Buzz(22050, 300, 300, 0.5, 0.003);
    quietTail.samples.insert(quietTail.samples.end(), tail.samples.begin(), tail.samples.end());
    const PitchFigures p = SummarisePitch(TrackPitch(quietTail));
    EXPECT_NEAR(p.median, 120, 2);
    EXPECT_LT(p.voicedFrames, 55);
    Pcm stereo = quietTail;
    stereo.channels = 2;
    EXPECT_TRUE(TrackPitch(stereo).empty());
    EXPECT_TRUE(TrackPitch(Pcm{}).empty());
    EXPECT_EQ(SummarisePitch({}).voicedFrames, 0);
}

// What a synthesiser hands over: 16 kHz stereo, quiet, with silence before and after the words.
TEST(VoiceTool, MakesAGameClipAtTheVoicesLoudness) {
    const std::string dir = ::testing::TempDir(), raw = dir + "voice_raw.wav", out = dir + "voice_out.wav";
    Pcm speech;
    speech.rate = 16000;
    speech.channels = 2;
    const Pcm vowel = Buzz(16000, 110, 90, 0.5, 0.02);
    speech.samples.assign(2 * 8000, 0.0f);
    for (float s : vowel.samples)
        speech.samples.insert(speech.samples.end(), {s, s});
    speech.samples.resize(speech.samples.size() + 2 * 8000, 0.0f);
    ASSERT_TRUE(WriteWav(raw, speech));
    const std::string tool = BONKO_BINARY_DIR "/tools/bonko-voice ";

    ASSERT_EQ(test::RunCapturing(tool + raw + " " + out), 0);
    Pcm clip;
    std::string error;
    ASSERT_TRUE(ReadWav(out, clip, error)) << error;
    EXPECT_EQ(clip.rate, 22050);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_NEAR(double(clip.frames()) / clip.rate, 0.5 + 2 * 0.02, 0.02);  // the words and 20 ms each side
    EXPECT_NEAR(IntegratedLoudness(clip), -24, 0.1);
    EXPECT_LE(PeakOf(clip), 0.35f + 1.0f / 32768);

    // Four semitones down like tape: lower and longer.
    ASSERT_EQ(test::RunCapturing(tool + raw + " " + out + " --pitch -4 --lufs -30 --peak 0.2"), 0);
    ASSERT_TRUE(ReadWav(out, clip, error)) << error;
    EXPECT_NEAR(SummarisePitch(TrackPitch(clip)).median, 100 * std::pow(2, -4 / 12.0), 3);
    EXPECT_NEAR(double(clip.frames()) / clip.rate, 0.5 * std::pow(2, 4 / 12.0) + 0.04, 0.03);
    EXPECT_NEAR(IntegratedLoudness(clip), -30, 0.1);
    EXPECT_LE(PeakOf(clip), 0.2f + 1.0f / 32768);

    for (const char* bad :
         {" --lufs 3", " --lufs loud", " --pitch 13", " --peak 0", " --volume 2", " --lufs"})
        EXPECT_EQ(test::RunCapturing(tool + raw + " " + out + bad), 2) << bad;
    speech.samples.assign(speech.samples.size(), 0.0f);
    ASSERT_TRUE(WriteWav(raw, speech));
    EXPECT_EQ(test::RunCapturing(tool + raw + " " + out), 1) << "silence is refused";
    EXPECT_EQ(test::RunCapturing(tool + dir + "no_such.wav " + out), 1);
    std::remove(raw.c_str());
    std::remove(out.c_str());
}

}  // namespace
}  // namespace bonko::synth
