// DecodeOgg against oggenc's files and oggdec's decoding of them, and on damaged input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <future>

#include "audio/ogg.h"
#include "audio_fixture.h"
#include "ogg_files.h"

namespace bonko {
namespace {

namespace fs = std::filesystem;
using test::EncodeOgg;
using test::ReadFile;
using test::WriteFile;

int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class OggTest : public test::HeadlessAudioTest {
  protected:
    static void SetUpTestSuite() {
        scratch = new test::ScratchDir;
        mono = EncodeOgg(scratch->path(), "mono", 1, 22050, 1);
        stereo = EncodeOgg(scratch->path(), "stereo", 2, 44100, 1.5);
        // Noise fills several pages, so that only the last one announces the length.
        longer = EncodeOgg(scratch->path(), "longer", 1, 22050, 3, "pinknoise");
    }
    static void TearDownTestSuite() { delete scratch; }
    void SetUp() override {
        test::HeadlessAudioTest::SetUp();
        ASSERT_FALSE(mono.empty()) << "sox and oggenc must be installed";
        ASSERT_FALSE(stereo.empty());
        ASSERT_FALSE(longer.empty());
        headless::SetMessageBoxEcho(false);
    }
    static fs::path Dir() { return fs::path(scratch->path()); }

    static inline test::ScratchDir* scratch = nullptr;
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

    const auto reference = test::ReferencePcm(file);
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

TEST_F(OggTest, AFileThatIsNotOggIsClosedAndNamedAndOnlyTheGamesCallersShowTheMessage) {
    const fs::path text = Dir() / "notes.ogg";
    WriteFile(text, std::string(2000, 'x'));
    SoundClip clip;
    OggError why = OggError::None;
    const int before = OpenDescriptors();
    EXPECT_FALSE(DecodeOgg(clip, text.string(), &why));
    EXPECT_EQ(OpenDescriptors(), before) << "the refused file is closed";
    EXPECT_EQ(why, OggError::NotOgg);
    EXPECT_FALSE(clip.loaded);
    EXPECT_TRUE(headless::MessageBoxes().empty()) << "the decoder itself shows nothing";

    WavePlayer music;
    EXPECT_FALSE(LoadMusic(music, text.string()));
    EXPECT_FALSE(music.loaded);
    EXPECT_EQ(OpenDescriptors(), before);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Input does not appear to be an Ogg bitstream.");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "");
}

TEST_F(OggTest, AMissingFileOrAPathTooLongFailsWithoutAMessage) {
    // Any path the system takes is decoded: an install directory of 600 bytes keeps its music.
    fs::path deep = Dir();
    for (char c : {'a', 'b', 'c'})
        deep /= std::string(200, c);
    fs::create_directories(deep);
    fs::copy_file(mono, deep / "mono.ogg");
    ASSERT_GE((deep / "mono.ogg").string().size(), 612u);
    {
        SoundClip clip;
        EXPECT_TRUE(DecodeOgg(clip, (deep / "mono.ogg").string()));
        WavePlayer music;
        EXPECT_TRUE(LoadMusic(music, (deep / "mono.ogg").string()));
    }
    // One the system refuses fails as a missing file does.
    fs::path tooLong = Dir();
    while (tooLong.string().size() <= PATH_MAX)
        tooLong /= std::string(250, 'x');
    for (const fs::path& path : {Dir() / "missing.ogg", tooLong / "mono.ogg"}) {
        SoundClip clip;
        OggError why = OggError::None;
        EXPECT_FALSE(DecodeOgg(clip, path.string(), &why));
        EXPECT_EQ(why, OggError::CannotOpen);
        EXPECT_FALSE(clip.loaded);
        EXPECT_EQ(clip.format.channels, 2) << "the format is preset before anything is read";
        EXPECT_EQ(clip.format.samplesPerSec, 44100u);
        WavePlayer music;
        EXPECT_FALSE(LoadMusic(music, path.string()));
    }
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// Something other than a file where the music should be: a FIFO must not hang the loading (it
// would wait for a writer), and a directory is no file at all, as a missing one is.
TEST_F(OggTest, AFifoOrADirectoryAtThePathFailsAtOnceWithoutAMessage) {
    const fs::path fifo = Dir() / "fifo.ogg", directory = Dir() / "directory.ogg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(fs::create_directory(directory));
    for (const fs::path& path : {fifo, directory}) {
        WavePlayer music;
        auto loaded = std::async(std::launch::async, [&] { return LoadMusic(music, path.string()); });
        if (loaded.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            ADD_FAILURE() << path << ": the open waits for a writer";
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // one that leaves at once
        }
        EXPECT_FALSE(loaded.get()) << path;
        EXPECT_FALSE(music.loaded) << path;
        EXPECT_EQ(music.blockCount, 0) << path;
        OggError why = OggError::None;
        SoundClip clip;
        EXPECT_FALSE(DecodeOgg(clip, path.string(), &why));
        EXPECT_EQ(why, OggError::CannotOpen) << path << ": as for a missing file";
    }
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// Links are decoded on while they keep the first link's format; the first one of another
// format (here mono 22 050 Hz, then stereo 44 100 Hz) ends the clip, which would otherwise
// hold the later links' samples read as the first's.
TEST_F(OggTest, AChainedStreamEndsAtTheFirstLinkOfAnotherFormat) {
    const fs::path changing = Dir() / "changing.ogg", same = Dir() / "same.ogg";
    ASSERT_TRUE(WriteFile(changing, ReadFile(mono) + ReadFile(stereo)));
    // The same sound again, as a stream of its own (links are told apart by their serials).
    const fs::path again = Dir() / "again.ogg";
    ASSERT_TRUE(
        test::RunQuietly("oggenc -Q -s 4242 -o '" + again.string() + "' '" + Dir().string() + "mono.wav'"));
    ASSERT_TRUE(WriteFile(same, ReadFile(mono) + ReadFile(again)));
    const auto reference = test::ReferencePcm(mono);
    ASSERT_EQ(reference.size(), 22050u);
    struct Case {
        fs::path file;
        size_t links;  // decoded
    };
    for (const Case& c : {Case{changing, 1}, Case{same, 2}}) {
        SoundClip clip;
        ASSERT_TRUE(DecodeOgg(clip, c.file.string())) << c.file;
        EXPECT_EQ(clip.format.channels, 1) << c.file;
        EXPECT_EQ(clip.format.samplesPerSec, 22050u) << c.file;
        EXPECT_EQ(clip.format.blockAlign, 2) << c.file;
        ASSERT_EQ(clip.length, c.links * 44100) << c.file;
        const auto* ours = reinterpret_cast<const int16_t*>(clip.samples);
        int worst = 0;
        for (size_t i = 0; i < c.links * reference.size(); ++i)
            worst = std::max(worst, std::abs(ours[i] - reference[i % reference.size()]));
        EXPECT_LE(worst, 2) << c.file << ": every link as oggdec decodes it alone";
    }
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(OggTest, AStreamThatDeliversLessThanItAnnouncesLeavesTheRestSilent) {
    auto bytes = ReadFile(longer);
    ASSERT_TRUE(test::SetLastGranule(bytes, 3 * 22050 + 11025));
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
        ASSERT_TRUE(test::SetLastGranule(bytes, granule));
        const fs::path huge = Dir() / "huge.ogg";
        WriteFile(huge, bytes);
        SoundClip clip;
        OggError why = OggError::None;
        const int before = OpenDescriptors();
        EXPECT_FALSE(DecodeOgg(clip, huge.string(), &why)) << granule;
        EXPECT_EQ(why, OggError::TooLong) << granule;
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
    OggError why = OggError::None;
    const int before = OpenDescriptors();
    EXPECT_FALSE(DecodeOggFile(clip, ::fdopen(ends[0], "rb"), &why));
    EXPECT_EQ(why, OggError::UnknownLength);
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

// The game's callers keep the box's words and say on stderr which file they were about, for every
// failure; the music is held to its own bound, far below the decoder's.
TEST_F(OggTest, TheGamesCallersNameTheFileOnStderrAndHoldTheMusicToItsBound) {
    const fs::path text = Dir() / "damaged music.ogg";
    WriteFile(text, std::string(2000, 'x'));
    auto bytes = ReadFile(longer);
    ASSERT_TRUE(test::SetLastGranule(bytes, int64_t(kMaxMusicBytes / 2 + 1)));  // mono: 2 bytes each
    const fs::path tooLong = Dir() / "too long.ogg";
    WriteFile(tooLong, bytes);
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {{text, "Input does not appear to be an Ogg bitstream."},
                 {Dir() / "missing.ogg", "cannot be opened as a file"},
                 {tooLong, "longer than any clip may be"}};
    for (const auto& c : cases) {
        WavePlayer music;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadMusic(music, c.path.string()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "bonko: " + c.path.string() + ": " + c.reason + "\n");
        EXPECT_FALSE(music.loaded);
    }
    ASSERT_EQ(headless::MessageBoxes().size(), 1u) << "only the file that is not Ogg shows the box";
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Input does not appear to be an Ogg bitstream.");

    SoundClip clip;
    EXPECT_TRUE(DecodeOgg(clip, tooLong.string())) << "the decoder's own bound is wider";
    SoundClip labelled;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DecodeOggForGame(labelled, longer.string(), 1000, "Sounds.dat member hi.ogg"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bonko: Sounds.dat member hi.ogg: longer than any clip may be\n");
    EXPECT_TRUE(DecodeOggForGame(labelled, longer.string(), kMaxEffectBytes));
}

// A stream (found by the fuzzer) whose setup header reads but cannot be made ready: one of its
// codebooks fails to build. Tremor answers the first read with OV_EBADLINK and would divide by
// the failed book's zero dimension on the next one (SIGFPE); the decoding stops at the first
// error that is not a hole, and what it announced stays silent.
TEST_F(OggTest, AStreamTheDecoderCannotMakeReadyStopsAtItsFirstReadWithoutACrash) {
    const std::string path = std::string(BONKO_SOURCE_DIR) + "/tests/audio/fixtures/setup-not-ready.ogg";
    SoundClip clip;
    OggError why = OggError::OutOfMemory;
    ASSERT_TRUE(DecodeOgg(clip, path, &why));
    EXPECT_EQ(why, OggError::None);
    EXPECT_EQ(clip.length, 8820u);
    const std::string pcm(reinterpret_cast<const char*>(clip.samples), clip.length);
    EXPECT_EQ(pcm, std::string(clip.length, '\0'));
}

}  // namespace
}  // namespace bonko
