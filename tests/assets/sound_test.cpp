// The sound tools' signal work: resampling, loudness and levelling, effect and song recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/synth/dsp.h"
#include "tools/synth/loudness.h"
#include "tools/synth/recipe.h"

namespace bonko::synth {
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

Pcm Stereo(const Pcm& mono) {
    Pcm out = mono;
    out.channels = 2;
    out.samples.clear();
    for (float s : mono.samples)
        out.samples.insert(out.samples.end(), {s, s});
    return out;
}

// BS.1770's calibration: a 997 Hz sine at full scale in one channel is -3.01 LUFS.
TEST(Loudness, FollowsTheCalibrationOfTheStandard) {
    const Pcm half = Sine(22050, 997, 2.0, 0.5);
    EXPECT_NEAR(IntegratedLoudness(half), -3.01 - 6.02, 0.05);
    EXPECT_NEAR(IntegratedLoudness(Sine(44100, 997, 2.0, 0.05)), -3.01 - 26.02, 0.05);
    // The same signal on both speakers is heard 3 LU louder.
    EXPECT_NEAR(IntegratedLoudness(Stereo(half)), -6.02, 0.05);
    // A tenth of a second counts as one 400 ms block of which three quarters are silent.
    EXPECT_NEAR(IntegratedLoudness(Sine(22050, 997, 0.1, 0.5)), -9.03 - 6.02, 0.3);
    Pcm silence = Sine(22050, 997, 1.0, 0);
    EXPECT_LE(IntegratedLoudness(silence), kSilentLufs);
    EXPECT_LE(IntegratedLoudness(Pcm{}), kSilentLufs);
    // A segment is measured on its own: the loud second half of a clip, not the quiet first.
    Pcm steps = Sine(22050, 997, 1.0, 0.01);
    const Pcm loud = Sine(22050, 997, 1.0, 0.5);
    steps.samples.insert(steps.samples.end(), loud.samples.begin(), loud.samples.end());
    EXPECT_NEAR(SegmentLoudness(steps, 22050, 44100), -9.03, 0.1);
    EXPECT_LE(SegmentLoudness(steps, 44100, 44100), kSilentLufs);
}

TEST(Loudness, LevellingReachesTheTargetUnderTheCeiling) {
    Pcm quiet = Sine(22050, 300, 0.8, 0.01);
    EXPECT_NEAR(LevelLoudness(quiet, -24, 0.35f), -24, 0.05);
    EXPECT_NEAR(IntegratedLoudness(quiet), -24, 0.05);
    EXPECT_LE(PeakOf(quiet), 0.35f + 1e-6f);

    // Sparse clicks four times the level of a tone: plain scaling would put the clicks over the
    // ceiling; the limiter holds them and the tone still reaches the loudness.
    Pcm peaky = Sine(22050, 200, 1.0, 0.02);
    for (size_t i = 0; i < peaky.samples.size(); i += 2000)
        peaky.samples[i] = 0.08f;
    EXPECT_NEAR(LevelLoudness(peaky, -20, 0.2f), -20, 0.05);
    EXPECT_LE(PeakOf(peaky), 0.2f + 1e-6f);

    // A square wave already at the ceiling cannot get louder: the best the ceiling allows, in a
    // bounded number of rounds.
    Pcm square = Sine(22050, 100, 1.0, 0.3);
    for (float& s : square.samples)
        s = s >= 0 ? 0.3f : -0.3f;
    const double reached = LevelLoudness(square, -3, 0.3f);
    EXPECT_LT(reached, -9);
    EXPECT_NEAR(reached, IntegratedLoudness(square), 1e-9);
    EXPECT_LE(PeakOf(square), 0.3f + 1e-6f);

    Pcm silence = Sine(22050, 100, 1.0, 0);
    EXPECT_LE(LevelLoudness(silence, -24, 0.35f), kSilentLufs);
    EXPECT_EQ(PeakOf(silence), 0.0f);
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

// With `lufs` the synthesised music gets that loudness and a mixed-in word keeps its own: the word
// of a fanfare stands where the recipe puts it, whatever the music's level was before.
TEST(Effect, LevelsTheMusicAndKeepsTheWordsOwnLoudness) {
    const std::string word = ::testing::TempDir() + "effect_word.wav";
    Pcm spoken = Sine(22050, 180, 0.6, 0.05);
    ASSERT_NEAR(LevelLoudness(spoken, -24, 0.35f), -24, 0.05);
    ASSERT_TRUE(WriteWav(word, spoken));
    const std::string recipe =
        "rate 22050\nlength 1.8\npeak 0.35\nlufs -27\n"
        "tone 0 0.8 pitch=G4 wave=saw lowpass=2600 gain=0.9\n"
        "sample 1.1 0 name=word\n";
    Pcm pcm, music;
    std::string error;
    ASSERT_TRUE(RenderEffect(recipe, {{"word", word}}, pcm, error)) << error;
    ASSERT_TRUE(RenderEffect(recipe.substr(0, recipe.find("sample")), {}, music, error)) << error;
    std::remove(word.c_str());
    EXPECT_NEAR(IntegratedLoudness(music), -27, 0.05);
    const double wordLufs = SegmentLoudness(pcm, size_t(1.1 * 22050), size_t(1.7 * 22050));
    EXPECT_NEAR(wordLufs, -24, 0.1);
    EXPECT_LT(SegmentLoudness(pcm, 0, size_t(0.85 * 22050)), wordLufs - 1);
    EXPECT_LE(PeakOf(pcm), 0.35f + 1e-6f);
    Pcm again;
    EXPECT_FALSE(RenderEffect("lufs 3\n", {}, again, error));
    EXPECT_EQ(error, "line 1: lufs out of range");
}

TEST(Song, LevelsTheLoopToItsLoudness) {
    Pcm pcm;
    std::string error;
    ASSERT_TRUE(
        RenderSong("song\nrate 22050\ntempo 120\npeak 0.5\nlufs -30\nbar F6 D7\nbar Gm7 C7\n", pcm, error))
        << error;
    EXPECT_NEAR(IntegratedLoudness(pcm), -30, 0.05);
    EXPECT_LE(PeakOf(pcm), 0.5f + 1e-6f);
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
}  // namespace bonko::synth
