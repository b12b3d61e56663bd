// bonko-asset check on a damaged game directory: every kind of problem gets its line and the exit
// status is 1. (The CTest "asset_check" runs it on the real build/game.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch.h"
#include "tools/artconv/bmp_writer.h"
#include "tools/synth/wav.h"

namespace {

namespace fs = std::filesystem;
using bonko::Rgb;

// String literals joined by the preprocessor; the closing slash lets a tool's name follow
// directly.
const std::string kTools = BONKO_BINARY_DIR "/tools/";

// Writes a picture of pure green with single pixels replaced. Each index counts row by row from
// the top left, so in the 70-wide boss index 100 is x 30, y 1.
void WriteBmp(const fs::path& path, int width, int height, const std::vector<std::pair<int, Rgb>>& pixels) {
    bonko::art::RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width * height), Rgb{0, 255, 0});
    for (const auto& [index, colour] : pixels)
        image.pixels[size_t(index)] = colour;
    const std::vector<uint8_t> bytes = bonko::art::EncodeBmp24(image, false);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// Returns void because gtest's ASSERT macros leave by a bare return. The sine is encoded by way of
// a WAV next to the target, so oggenc has to be on the PATH.
void WriteOgg(const fs::path& path, int rate, int channels, double seconds) {
    bonko::synth::Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    // Counts interleaved samples, not frames: 0.2 s at 44100 Hz in stereo gives 8820 * 2 = 17640.
    for (int i = 0; i < int(seconds * rate) * channels; ++i)
        pcm.samples.push_back(float(0.3 * std::sin(i * 0.05)));
    const fs::path wav = path.string() + ".wav";
    ASSERT_TRUE(bonko::synth::WriteWav(wav.string(), pcm));
    ASSERT_EQ(bonko::test::RunCapturing("oggenc -Q --serial 7 -o " + path.string() + " " + wav.string()), 0);
}

TEST(AssetCheck, ReportsEveryProblemOfADamagedGameDirectory) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("bonko_check_test_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Music");
    // A boss with two near-green pixels: one that Rgb565 and Rgb555 read as green, one that only
    // Rgb444 does; a digit strip of the wrong width; a member the game never asks for.
    WriteBmp(dir / "boss.bmp", 70, 70, {{100, {5, 253, 5}}, {200, {15, 245, 10}}, {300, {200, 40, 40}}});
    WriteBmp(dir / "numbers.bmp", 100, 14, {});
    WriteBmp(dir / "stray.bmp", 4, 4, {});
    // A clock face, white (its key) outside the face and, wrongly, in one spot inside it.
    std::vector<std::pair<int, Rgb>> face;
    for (int i = 0; i < 3600; ++i) {
        const int x = i % 60, y = i / 60;
        const bool inside = (x - 30) * (x - 30) + (y - 30) * (y - 30) < 28 * 28;
        // Index 30 * 60 + 30 is the centre (30, 30), the one white pixel inside the radius of 28
        // and so the single one the report must count.
        face.push_back({i, inside && i != 30 * 60 + 30 ? Rgb{240, 230, 200} : Rgb{255, 255, 255}});
    }
    WriteBmp(dir / "face.bmp", 60, 60, face);
    std::ofstream(dir / "tick.txt") << "not an Ogg stream";
    WriteOgg(dir / "hi.ogg", 44100, 2, 0.2);
    WriteOgg(dir / "Music" / "Jazz.ogg", 22050, 1, 5.0);
    const std::string d = dir.string() + "/";
    // Each argument is member=file, and the report uses the member's name: boss.bmp is checked as
    // boss_gs.bmp and face.bmp as 12.bmp. menu.bmp is left out so that it is reported missing, as
    // is ouch1.ogg below.
    ASSERT_EQ(bonko::test::RunCapturing(kTools + "bonko-pack " + d + "Art.dat boss_gs.bmp=" + d +
                                        "boss.bmp numbers.bmp=" + d + "numbers.bmp stray.bmp=" + d +
                                        "stray.bmp 12.bmp=" + d + "face.bmp"),
              0);
    ASSERT_EQ(bonko::test::RunCapturing(kTools + "bonko-pack " + d + "Sounds.dat tick.ogg=" + d +
                                        "tick.txt hi.ogg=" + d + "hi.ogg"),
              0);

    std::string output;
    EXPECT_EQ(bonko::test::RunCapturing(kTools + "bonko-asset check " + dir.string(), &output), 1);
    // The boss counts follow from the bits each format keeps. {5, 253, 5} becomes 0, 63, 0 in
    // Rgb565, the same as pure green, and matches in the other two as well. {15, 245, 10} keeps a
    // red of 1 in Rgb565 and Rgb555 but becomes 0, 15, 0 in Rgb444, hence 1, 1 and 2.
    const char* expected[] = {
        "Art.dat: stray.bmp is not a member the game reads",
        "Art.dat: menu.bmp is missing",
        "Art.dat: boss_gs.bmp has 1 opaque pixels that pack to its key in Rgb565",
        "Art.dat: boss_gs.bmp has 1 opaque pixels that pack to its key in Rgb555",
        "Art.dat: boss_gs.bmp has 2 opaque pixels that pack to its key in Rgb444",
        "Art.dat: numbers.bmp is 100 x 14, outside 120..120 x 14..14",
        "Art.dat: 12.bmp has 1 key-coloured pixels inside its face",
        "Sounds.dat: tick.ogg does not decode as Ogg Vorbis",
        "Sounds.dat: hi.ogg is 2 channels, 44100 Hz, 16 bits; the voices play mono 16-bit 22050 Hz",
        "Sounds.dat: ouch1.ogg is missing",
        "Music/Jazz.ogg lasts 5.00 s, less than 30 s",
    };
    // The added newline makes the match run to the end of the line, so a message with more text
    // after it does not pass.
    for (const char* line : expected)
        EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line;
    EXPECT_EQ(output.find("Art.dat: boss_gs.bmp is"), std::string::npos);  // its size is right
    // The white centre belongs under the face message above, not under the opaque pixels that pack
    // to the key.
    EXPECT_EQ(output.find("Art.dat: 12.bmp has 1 opaque"), std::string::npos);

    // Shows the whole report on a failure, before the second run replaces it.
    if (::testing::Test::HasFailure()) std::printf("%s", output.c_str());
    fs::remove_all(dir / "Art.dat");
    // RunCapturing appends, so without this the first report would still be searched below.
    output.clear();
    EXPECT_EQ(bonko::test::RunCapturing(kTools + "bonko-asset check " + dir.string(), &output), 1);
    EXPECT_NE(output.find("Art.dat: cannot be opened as an archive\n"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
