// bonko-asset decode-ogg: the PCM it writes is DecodeOgg's, and what is not Ogg is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/ogg.h"
#include "tests/audio/audio_fixture.h"
#include "tests/audio/ogg_files.h"

namespace bonko {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Runs bonko-asset as a child process and compares its decode-ogg command with DecodeOgg called in
// this process on the same clip. The clip is encoded once for the suite into a shared scratch
// directory, which also receives the tool's raw output, printed line and errors. The exit code
// tells the outcomes apart: 0 for decoded, 1 for refused input, 2 for wrong usage.
class DecodeOggTool : public test::HeadlessAudioTest {
  protected:
    static void SetUpTestSuite() {
        scratch = new test::ScratchDir;
        mono = test::EncodeOgg(scratch->path(), "mono", 1, 22050, 1);
    }
    static void TearDownTestSuite() { delete scratch; }
    void SetUp() override {
        test::HeadlessAudioTest::SetUp();
        // A fatal failure here keeps the test body from running, so a clip that was not made is
        // not mistaken for a decoding error.
        ASSERT_FALSE(mono.empty()) << "sox and oggenc must be installed";
        headless::SetMessageBoxEcho(false);
    }
    static fs::path Dir() { return fs::path(scratch->path()); }

    static inline test::ScratchDir* scratch = nullptr;
    static inline fs::path mono;
};

TEST_F(DecodeOggTool, TheToolDecodesExactlyAsDecodeOggAndRefusesWhatIsNotOgg) {
    const std::string tool = std::string(BONKO_BINARY_DIR) + "/tools/bonko-asset";
    const std::string raw = Dir() / "tool.raw", said = Dir() / "tool.txt", err = Dir() / "tool.err";
    ASSERT_EQ(test::Run(tool + " decode-ogg '" + mono.string() + "' '" + raw + "' >'" + said + "'"), 0);
    // Channels, rate and byte count: 22050 samples of two bytes are 44100.
    EXPECT_EQ(ReadFile(said), "1 22050 44100\n");
    SoundClip clip;
    ASSERT_TRUE(DecodeOgg(clip, mono.string()));
    // This comparison has to precede the refusals below, which name the same raw file as their
    // output.
    EXPECT_EQ(ReadFile(raw), std::string(reinterpret_cast<const char*>(clip.samples), clip.length));

    const std::string text = Dir() / "text.ogg";
    WriteFile(text, std::string(100, 'y'));
    EXPECT_EQ(test::Run(tool + " decode-ogg '" + text + "' '" + raw + "' 2>'" + err + "'"), 1);
    EXPECT_NE(ReadFile(err).find(": Input does not appear to be an Ogg bitstream."), std::string::npos);
    EXPECT_EQ(test::Run(tool + " decode-ogg '" + Dir().string() + "' '" + raw + "' 2>'" + err + "'"), 1);
    EXPECT_NE(ReadFile(err).find(": cannot be opened as a file"), std::string::npos) << "a directory";
    EXPECT_EQ(test::Run(tool + " decode-ogg >/dev/null 2>&1"), 2) << "usage";
}

}  // namespace
}  // namespace bonko
