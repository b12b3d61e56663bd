// DecodeOgg against oggenc's files and oggdec's decoding of them, and on damaged input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "audio/ogg.h"
#include "audio_fixture.h"
#include "ogg_files.h"

namespace bonko {
namespace {

namespace fs = std::filesystem;
using testing::EncodeOgg;
using testing::ReadFile;
using testing::WriteFile;

int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class OggTest : public testing::HeadlessAudioTest {
  protected:
    static void SetUpTestSuite() {
        scratch = new testing::ScratchDir;
        mono = EncodeOgg(scratch->path(), "mono", 1, 22050, 1);
        stereo = EncodeOgg(scratch->path(), "stereo", 2, 44100, 1.5);
        // Noise fills several pages, so that only the last one announces the length.
        longer = EncodeOgg(scratch->path(), "longer", 1, 22050, 3, "pinknoise");
    }
    static void TearDownTestSuite() { delete scratch; }
    void SetUp() override {
        testing::HeadlessAudioTest::SetUp();
        ASSERT_FALSE(mono.empty()) << "sox and oggenc must be installed";
        ASSERT_FALSE(stereo.empty());
        ASSERT_FALSE(longer.empty());
        headless::SetMessageBoxEcho(false);
    }
    static fs::path Dir() { return fs::path(scratch->path()); }

    static inline testing::ScratchDir* scratch = nullptr;
    static inline fs::path mono, stereo, longer;
};

struct Expected {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint16_t blockAlign;
    uint32_t byteRate;
    uint32_t bytes;
    friend void PrintTo(const Expected& e, std::ostream* os) { *os << e.name; }
};

class OggPeerTest : public OggTest, public ::testing::WithParamInterface<Expected> {};

TEST_P(OggPeerTest, DecodesToThePcmOggdecWritesWithinAFewLsb) {
    const Expected& e = GetParam();
    const fs::path file = std::string(e.name) == "mono" ? mono : stereo;
    SoundClip clip;
    ASSERT_TRUE(DecodeOgg(clip, file.string()));
    EXPECT_TRUE(clip.loaded);
    EXPECT_EQ(clip.format.formatTag, platform::kFormatPcm);
    EXPECT_EQ(clip.format.channels, e.channels);
    EXPECT_EQ(clip.format.samplesPerSec, e.rate);
    EXPECT_EQ(clip.format.bitsPerSample, 16);
    EXPECT_EQ(clip.format.blockAlign, e.blockAlign);
    EXPECT_EQ(clip.format.avgBytesPerSec, e.byteRate);
    EXPECT_EQ(clip.format.extraSize, 0);
    ASSERT_EQ(clip.length, e.bytes);
    EXPECT_EQ(clip.samples, clip.ownedSamples.get());

    const auto reference = testing::ReferencePcm(file);
    ASSERT_EQ(reference.size() * 2, size_t(clip.length));
    const auto* ours = reinterpret_cast<const int16_t*>(clip.samples);
    int worst = 0;
    for (size_t i = 0; i < reference.size(); ++i)
        worst = std::max(worst, std::abs(ours[i] - reference[i]));
    EXPECT_LE(worst, 2) << "Tremor is fixed-point, the reference floating-point";
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, OggPeerTest,
                         ::testing::Values(Expected{"mono", 1, 22050, 2, 44100, 44100},
                                           Expected{"stereo", 2, 44100, 4, 176400, 264600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OggTest, AFileThatIsNotOggShowsTheMessageOnceAndIsClosed) {
    const fs::path text = Dir() / "notes.ogg";
    WriteFile(text, std::string(2000, 'x'));
    SoundClip clip;
    const int before = OpenDescriptors();
    EXPECT_FALSE(DecodeOgg(clip, text.string()));
    EXPECT_EQ(OpenDescriptors(), before) << "the refused file is closed";
    EXPECT_FALSE(clip.loaded);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Input does not appear to be an Ogg bitstream.");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "");
}

TEST_F(OggTest, AMissingFileOrAPathTooLongFailsWithoutAMessage) {
    SoundClip clip;
    EXPECT_FALSE(DecodeOgg(clip, (Dir() / "missing.ogg").string()));
    // A real Ogg file whose path does not fit the 512-byte path buffer.
    fs::path deep = Dir();
    for (char c : {'a', 'b', 'c'})
        deep /= std::string(200, c);
    fs::create_directories(deep);
    fs::copy_file(mono, deep / "mono.ogg");
    ASSERT_GE((deep / "mono.ogg").string().size(), kMaxDecodePath);
    EXPECT_FALSE(DecodeOgg(clip, (deep / "mono.ogg").string()));
    EXPECT_FALSE(clip.loaded);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_EQ(clip.format.channels, 2) << "the format is preset before anything is read";
    EXPECT_EQ(clip.format.samplesPerSec, 44100u);
}

TEST_F(OggTest, AStreamThatDeliversLessThanItAnnouncesLeavesTheRestSilent) {
    auto bytes = ReadFile(longer);
    ASSERT_TRUE(testing::SetLastGranule(bytes, 3 * 22050 + 11025));
    const fs::path lying = Dir() / "lying.ogg";
    WriteFile(lying, bytes);
    SoundClip clip;
    ASSERT_TRUE(DecodeOgg(clip, lying.string()));
    ASSERT_EQ(clip.length, (3 * 22050 + 11025) * 2u);
    const auto* s = reinterpret_cast<const int16_t*>(clip.samples);
    int loud = 0;
    for (int i = 0; i < 3 * 22050; ++i)
        loud = std::max(loud, std::abs(int(s[i])));
    EXPECT_GT(loud, 5000) << "the real three seconds decode";
    // The last packet's padding, no longer trimmed by the announced end, may follow the sound.
    for (int i = 3 * 22050 + 4096; i < 3 * 22050 + 11025; ++i)
        ASSERT_EQ(s[i], 0) << i;
}

TEST_F(OggTest, AnImplausibleLengthIsRefusedBeforeAnythingIsAllocated) {
    for (int64_t granule : {int64_t(1) << 40, int64_t(kMaxClipBytes / 2 + 1)}) {
        auto bytes = ReadFile(longer);
        ASSERT_TRUE(testing::SetLastGranule(bytes, granule));
        const fs::path huge = Dir() / "huge.ogg";
        WriteFile(huge, bytes);
        SoundClip clip;
        const int before = OpenDescriptors();
        EXPECT_FALSE(DecodeOgg(clip, huge.string())) << granule;
        EXPECT_FALSE(clip.loaded);
        EXPECT_EQ(OpenDescriptors(), before);
    }
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// Through a pipe the decoder cannot seek to the end, so it cannot tell the length.
TEST_F(OggTest, AStreamOfUnknownLengthIsNotLoaded) {
    const std::string bytes = ReadFile(mono);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(ends[1]);
    SoundClip clip;
    const int before = OpenDescriptors();
    EXPECT_FALSE(DecodeOggFile(clip, ::fdopen(ends[0], "rb")));
    EXPECT_EQ(OpenDescriptors(), before - 1) << "the pipe was closed";
    EXPECT_FALSE(clip.loaded);
    EXPECT_EQ(clip.samples, nullptr);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(OggTest, DamageInsideTheStreamIsSkippedAndDecodingGoesOn) {
    auto bytes = ReadFile(longer);
    for (size_t i = bytes.size() * 2 / 3; i < bytes.size() * 2 / 3 + 1500; ++i)
        bytes[i] ^= 0x5A;
    const fs::path damaged = Dir() / "damaged.ogg";
    WriteFile(damaged, bytes);
    SoundClip clip;
    ASSERT_TRUE(DecodeOgg(clip, damaged.string()));
    EXPECT_EQ(clip.length, 3 * 44100u) << "the length announced at the end";
    const auto* s = reinterpret_cast<const int16_t*>(clip.samples);
    int loudTail = 0;
    for (size_t i = clip.length / 2 - 2000; i < clip.length / 2; ++i)
        loudTail = std::max(loudTail, std::abs(int(s[i])));
    EXPECT_EQ(loudTail, 0) << "what the lost pages held is missing at the end, as silence";
}

TEST_F(OggTest, LoadMusicDecodesAndCutsTheBlocks) {
    WavePlayer player;
    ASSERT_TRUE(LoadMusic(player, stereo.string()));
    EXPECT_EQ(player.blockCount, 2);
    EXPECT_EQ(player.lastBlockLength, 88200u);
    WavePlayer missing;
    EXPECT_FALSE(LoadMusic(missing, (Dir() / "nothing.ogg").string()));
    EXPECT_EQ(missing.blockCount, 0);
    missing.Play(true);
    EXPECT_FALSE(missing.playing);
}

}  // namespace
}  // namespace bonko
