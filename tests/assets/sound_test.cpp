// The sound tools' signal work: resampling, the loudness limiter, effect and song recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/synth/dsp.h"
#include "tools/synth/recipe.h"

namespace bonko::sound {
namespace {

constexpr double kPi = 3.14159265358979323846;

Pcm Sine(int rate, double freq, double seconds, double amplitude) {
    Pcm pcm;
    pcm.rate = rate;
    for (int i = 0; i < int(seconds * rate); ++i)
        pcm.samples.push_back(float(amplitude * std::sin(2 * kPi * freq * i / rate)));
    return pcm;
}

int UpwardCrossings(const Pcm& pcm) {
    int n = 0;
    for (size_t i = 1; i < pcm.samples.size(); ++i)
        n += pcm.samples[i - 1] < 0 && pcm.samples[i] >= 0;
    return n;
}

TEST(Resample, KeepsPitchAndLevel) {
    const Pcm in = Sine(16000, 1000, 1.0, 0.5);
    const Pcm out = Resample(in, 22050);
    EXPECT_EQ(out.rate, 22050);
    EXPECT_EQ(out.frames(), 22050u);
    EXPECT_NEAR(UpwardCrossings(out), 1000, 1);
    EXPECT_NEAR(RmsOf(out), 0.5 / std::sqrt(2.0), 0.01);
    // A tone above the new Nyquist frequency is filtered out, not folded back.
    const Pcm high = Resample(Sine(44100, 15000, 0.5, 0.5), 22050);
    EXPECT_LT(RmsOf(high), 0.02);
}

TEST(Level, ReachesTheLoudnessUnderTheCeiling) {
    Pcm quiet = Sine(22050, 300, 0.5, 0.05);
    Level(quiet, 0.1f, 0.35f);
    EXPECT_NEAR(RmsOf(quiet), 0.1, 0.005);
    EXPECT_LE(PeakOf(quiet), 0.35f + 1e-6f);

    // A peaky signal (sparse clicks four times the level of a tone): plain peak normalising would
    // leave the tone at an RMS of about 0.055; the limiter holds the clicks and lifts the tone.
    Pcm peaky = Sine(22050, 200, 0.5, 0.2);
    for (size_t i = 0; i < peaky.samples.size(); i += 2000)
        peaky.samples[i] = 0.9f;
    Level(peaky, 0.3f, 0.35f);
    EXPECT_LE(PeakOf(peaky), 0.35f + 1e-6f);
    EXPECT_GT(RmsOf(peaky), 0.2f);
}

TEST(Trim, CutsSilenceAroundTheSound) {
    Pcm pcm;
    pcm.rate = 1000;
    pcm.samples.assign(300, 0.0f);
    for (int i = 100; i < 200; ++i)
        pcm.samples[size_t(i)] = 0.5f;
    Trim(pcm, 0.1f, 0.01f, 0.002f);
    EXPECT_EQ(pcm.frames(), 120u);  // 100 loud frames and 10 of padding each side
    EXPECT_EQ(pcm.samples.front(), 0.0f);
    EXPECT_EQ(pcm.samples[60], 0.5f);
}

TEST(Effect, RendersDeterministicallyAtTheRequestedPeak) {
    const std::string recipe =
        "rate 22050\nlength 0.2\npeak 0.3\n"
        "tone 0 0.1 pitch=A4 wave=saw lowpass=3000 release=0.05\n"
        "noise 0.05 0.1 highpass=1000 decay=0.02\n";
    Pcm a, b;
    std::string error;
    ASSERT_TRUE(RenderEffect(recipe, {}, a, error)) << error;
    ASSERT_TRUE(RenderEffect(recipe, {}, b, error)) << error;
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.frames(), 4410u);
    EXPECT_NEAR(PeakOf(a), 0.3f, 1e-6f);
}

TEST(Effect, ErrorsNameTheLine) {
    struct Case {
        const char* recipe;
        const char* error;
    };
    const Case cases[] = {
        {"rate 22050\ntone 0 0.1\n", "line 2: tone needs pitch="},
        {"length -1\n", "line 1: bad value for length"},
        {"peak 0.3\nlength 100000\n", "line 2: length out of range"},
        {"buzz 0 1\n", "line 1: unknown event buzz"},
        {"tone zero 0.1 pitch=C4\n", "line 1: an event needs a start and a duration in seconds"},
        {"sample 0 0 name=word\n", "line 1: sample needs name= of a file given with --sample"},
    };
    for (const Case& c : cases) {
        Pcm pcm;
        std::string error;
        EXPECT_FALSE(RenderEffect(c.recipe, {}, pcm, error)) << c.recipe;
        EXPECT_EQ(error, c.error) << c.recipe;
    }
}

TEST(Song, LoopsOnAWholeSecondWithoutASeam) {
    // Two bars at 120 beats a minute: 4 s. The last notes ring past the end and must reappear at
    // the start, so the step across the seam is no larger than the steps inside the loop.
    const std::string recipe = "song\nrate 22050\ntempo 120\nbar F6 D7\nbar Gm7 C7\nmelody 2 4 C6 2\n";
    Pcm pcm;
    std::string error;
    ASSERT_TRUE(RenderSong(recipe, pcm, error)) << error;
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.frames(), size_t(4 * 22050));
    std::vector<float> steps;
    const size_t n = pcm.frames();
    for (size_t i = 1; i < n; ++i)
        steps.push_back(std::fabs(pcm.samples[2 * i] - pcm.samples[2 * (i - 1)]));
    std::sort(steps.begin(), steps.end());
    const float seam = std::fabs(pcm.samples[0] - pcm.samples[2 * (n - 1)]);
    EXPECT_LE(seam, steps[steps.size() * 99 / 100]);
    EXPECT_GT(std::fabs(pcm.samples[0]), 0.0f);  // the tail of the last beat, wrapped to the start
}

TEST(Song, RefusesLoopsThatEndOffASecond) {
    Pcm pcm;
    std::string error;
    EXPECT_FALSE(RenderSong("song\nrate 22050\ntempo 100\nbar F6\n", pcm, error));  // 2.4 s
    EXPECT_NE(error.find("whole number of seconds"), std::string::npos);
    EXPECT_FALSE(RenderSong("song\nbar H7\n", pcm, error));
    EXPECT_EQ(error, "line 2: unknown chord H7");
}

}  // namespace
}  // namespace bonko::sound
