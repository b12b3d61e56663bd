// bonko-asset check on clips at the wrong loudness: voice lines apart from the others or too short
// to be words, an effect far louder than the voices and over the peak ceiling, music over the lines.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/scratch.h"
#include "tools/synth/loudness.h"
#include "tools/synth/wav.h"

namespace {

namespace fs = std::filesystem;
using bonko::synth::Pcm;

// An Ogg clip of a voice-like buzz at `lufs` (levelled before encoding, so within a few tenths).
void WriteClip(const fs::path& path, int rate, int channels, double seconds, double lufs) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    for (int i = 0; i < int(seconds * rate); ++i) {
        double v = 0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin(2 * 3.14159265358979 * 120 * k * i / rate) / k;
        for (int c = 0; c < channels; ++c)
            pcm.samples.push_back(float(0.1 * v));
    }
    bonko::synth::LevelLoudness(pcm, lufs, 0.99f);
    const fs::path wav = path.string() + ".wav";
    ASSERT_TRUE(bonko::synth::WriteWav(wav.string(), pcm));
    ASSERT_EQ(bonko::test::RunCapturing("oggenc -Q --serial 7 -o " + path.string() + " " + wav.string()), 0);
    fs::remove(wav);
}

TEST(AssetCheck, HoldsVoicesEffectsAndMusicToTheirLoudness) {
    const fs::path dir = fs::temp_directory_path() / ("bonko_loudness_test_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Music");
    const std::string d = dir.string() + "/", tools = BONKO_BINARY_DIR "/tools/";
    WriteClip(dir / "ouch1.ogg", 22050, 1, 0.6, -24);
    WriteClip(dir / "ouch2.ogg", 22050, 1, 0.6, -24.3);
    WriteClip(dir / "yeah.ogg", 22050, 1, 0.6, -23.8);
    WriteClip(dir / "hi.ogg", 22050, 1, 0.6, -28);     // 4 LU under the others
    WriteClip(dir / "hehem.ogg", 22050, 1, 0.2, -24);  // a fifth of a second
    WriteClip(dir / "tick.ogg", 22050, 1, 0.5, -12);   // an effect far over the voices, near full scale
    WriteClip(dir / "stapler.ogg", 22050, 1, 0.4, -26);
    WriteClip(dir / "Music" / "Jazz.ogg", 44100, 2, 31, -20);  // 1 LU under the lines as heard
    std::string members;
    for (const char* m : {"ouch1", "ouch2", "yeah", "hi", "hehem", "tick", "stapler"})
        members += std::string(" ") + m + ".ogg=" + d + m + ".ogg";
    ASSERT_EQ(bonko::test::RunCapturing(tools + "bonko-pack " + d + "Sounds.dat --store" + members), 0);

    std::string output;
    EXPECT_EQ(bonko::test::RunCapturing(tools + "bonko-asset check " + dir.string(), &output), 1);
    const char* expected[] = {
        "Sounds.dat: hi.ogg is -28.",    "Sounds.dat: hehem.ogg lasts 0.2", "Sounds.dat: tick.ogg is -12.",
        "Sounds.dat: tick.ogg peaks at", "Music/Jazz.ogg is -20.",
    };
    for (const char* line : expected)
        EXPECT_NE(output.find(std::string("\n") + line), std::string::npos) << line;
    for (const char* fine :
         {": ouch1.ogg is", ": ouch2.ogg is", ": yeah.ogg is", ": stapler.ogg", ": ouch1.ogg lasts"})
        EXPECT_EQ(output.find(fine), std::string::npos) << fine;
    if (::testing::Test::HasFailure()) std::printf("%s", output.c_str());
    fs::remove_all(dir);
}

}  // namespace
