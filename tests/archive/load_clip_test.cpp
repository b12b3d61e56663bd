// Effects loaded from a Sounds.dat built by zip: extraction to the private temporary directory,
// decoding, and the temporary files left behind (none after a good decode).
#include "archive/load_clip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "archive/resource_archive.h"
#include "audio/ogg.h"
#include "audio/sound_bank.h"
#include "game/assets.h"
#include "platform/files.h"
#include "tests/audio/audio_fixture.h"
#include "tests/audio/ogg_files.h"

namespace bonko {
namespace {

namespace fs = std::filesystem;

// Sounds.dat with three of the bank's members: "ouch1.ogg" a clip, "hi.ogg" plain text, and
// "super.ogg" a clip stored read-only.
class SoundsArchiveTest : public test::HeadlessAudioTest {
  protected:
    static void SetUpTestSuite() {
        scratch = new test::ScratchDir;
        const std::string src = *scratch / "src/";
        fs::create_directories(src);
        const fs::path clip = test::EncodeOgg(src, "ouch1", 1, 22050, 0.5);
        ok = !clip.empty() && fs::copy_file(clip, src + "super.ogg") &&
             test::WriteFile(src + "hi.ogg", "Hi! This member is a note, not a sound.\n") &&
             ::chmod((src + "super.ogg").c_str(), 0444) == 0 &&
             test::Run("cd '" + src + "' && zip -q ../Sounds.dat ouch1.ogg hi.ogg super.ogg") == 0;
        // A damaged Sounds.dat: a real clip whose member says it is a directory, a clip longer than
        // any effect may be, and one within the bound.
        const fs::path longClip = test::EncodeOgg(src, "long", 1, 22050, 30);
        const fs::path within = test::EncodeOgg(src, "within", 1, 22050, 20);
        ok = ok && !longClip.empty() && !within.empty() &&
             test::Run(
                 "python3 -c 'import sys, zipfile\n"
                 "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
                 "def put(name, path, external):\n"
                 "    i = zipfile.ZipInfo(name, (2001, 2, 3, 4, 5, 6)); i.create_system = 3\n"
                 "    i.external_attr = external; z.writestr(i, open(path, \"rb\").read())\n"
                 "put(\"ouch1.ogg\", sys.argv[2], 0x41ED0010)\n"
                 "put(\"ouch2.ogg\", sys.argv[3], 0o100644 << 16)\n"
                 "put(\"ouch3.ogg\", sys.argv[4], 0o100644 << 16)\n"
                 "z.close()' '" +
                 *scratch / "Hostile.dat' '" + clip.string() + "' '" + longClip.string() + "' '" +
                 within.string() + "'") == 0;
    }
    static void TearDownTestSuite() { delete scratch; }

    void SetUp() override {
        test::HeadlessAudioTest::SetUp();
        ASSERT_TRUE(ok) << "sox, oggenc and zip must be installed";
        ASSERT_FALSE(tempDir.empty());
        ASSERT_TRUE(sounds.Open(*scratch / "Sounds.dat"));
        headless::SetMessageBoxEcho(false);
    }
    // What loading left there: everything but the directory's own lock file.
    size_t FilesInTempDir() const {
        return size_t(std::count_if(
            fs::directory_iterator(tempDir), fs::directory_iterator(),
            [](const auto& e) { return e.path().filename() != platform::kPrivateDirectoryLockFile; }));
    }
    // Where the game's temporary directory would put `name`.
    std::string TempPath(std::string_view name) const { return tempDir + std::string(name); }
    bool Load(SoundClip* clip, std::string_view name) {
        return LoadClipFromArchive(&sounds, clip, name, tempDir);
    }

    const std::string tempDir = platform::PrivateTempDirectory();
    ResourceArchive sounds;
    static inline test::ScratchDir* scratch = nullptr;
    static inline bool ok = false;
};

TEST_F(SoundsArchiveTest, APlainTextMemberShowsTheMessageOnceAndLeavesItsSlotNotLoaded) {
    for (int slot : {0, 11, 12}) {
        soundBank[size_t(slot)] = std::make_unique<SoundClip>();
        Load(soundBank[size_t(slot)].get(), assets::SoundSlotMember(slot));
    }
    EXPECT_TRUE(soundBank[0]->loaded);
    EXPECT_FALSE(soundBank[11]->loaded);
    EXPECT_TRUE(soundBank[12]->loaded) << "a read-only member extracts and is deleted all the same";
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Input does not appear to be an Ogg bitstream.");
    // The file that failed to decode goes at once, as every other one does.
    EXPECT_EQ(FilesInTempDir(), 0u);
}

// Members of a damaged archive that are there but fail each count as damaged, say so on stderr
// and leave nothing behind: not in the temporary directory, not in the working directory.
TEST_F(SoundsArchiveTest, ADirectoryMemberOrAClipPastTheBoundsIsDamagedAndLeavesNothing) {
    ResourceArchive hostile;
    ASSERT_TRUE(hostile.Open(*scratch / "Hostile.dat"));
    test::ScratchDir cwd;
    const fs::path before = fs::current_path();
    fs::current_path(cwd.path());
    const std::string archive = *scratch / "Hostile.dat";
    const struct {
        const char* member;
        const char* said;
    } cases[] = {{"ouch1.ogg", "a directory, not a sound"}, {"ouch2.ogg", "longer than any clip may be"}};
    for (const auto& c : cases) {
        SoundClip clip;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadClipFromArchive(&hostile, &clip, c.member, tempDir)) << c.member;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "bonko: " + archive + " member " + c.member + ": " + c.said + "\n");
        EXPECT_FALSE(clip.loaded);
        EXPECT_EQ(FilesInTempDir(), 0u) << c.member;
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(cwd.path())) << "nothing of an archive lands in the working directory";

    // 20 s of 22.05 kHz mono is within an effect's bound, but not beside effects that already
    // hold nearly all the bank may.
    constexpr uint32_t kWithin = 20 * 22050 * 2;
    for (size_t slot = 0; slot < 4; ++slot) {
        soundBank[slot] = std::make_unique<SoundClip>();
        soundBank[slot]->loaded = true;
        soundBank[slot]->length = uint32_t(kMaxEffectsTotalBytes / 4 - kWithin / 8);
    }
    soundBank[4] = std::make_unique<SoundClip>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadClipFromArchive(&hostile, soundBank[4].get(), "ouch3.ogg", tempDir));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ouch3.ogg"), std::string::npos);
    EXPECT_EQ(FilesInTempDir(), 0u);
    soundBank[3].reset();
    EXPECT_TRUE(LoadClipFromArchive(&hostile, soundBank[4].get(), "ouch3.ogg", tempDir));
    EXPECT_EQ(soundBank[4]->length, kWithin);
    EXPECT_EQ(FilesInTempDir(), 0u);
}

TEST_F(SoundsArchiveTest, TheSameMemberLoadedTwiceLeavesNoFileBehind) {
    SoundClip first, second;
    EXPECT_TRUE(Load(&first, "ouch1.ogg"));
    EXPECT_TRUE(Load(&second, "OUCH1.OGG")) << "ASCII case is ignored";
    EXPECT_TRUE(first.loaded);
    EXPECT_TRUE(second.loaded);
    EXPECT_EQ(first.length, 22050u);
    EXPECT_EQ(FilesInTempDir(), 0u);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(SoundsArchiveTest, AFileOfTheSameNameInTheTemporaryDirectoryIsReplacedThenDeleted) {
    ASSERT_TRUE(test::WriteFile(TempPath("ouch1.ogg"), "left over from before"));
    ::chmod(TempPath("ouch1.ogg").c_str(), 0444);
    SoundClip clip;
    EXPECT_TRUE(Load(&clip, "ouch1.ogg"));
    EXPECT_TRUE(clip.loaded);
    EXPECT_FALSE(fs::exists(TempPath("ouch1.ogg")));
}

TEST_F(SoundsArchiveTest, MissingPiecesGiveFalseWithoutAMessage) {
    SoundClip clip;
    EXPECT_FALSE(Load(&clip, "stapler.ogg"));
    EXPECT_FALSE(LoadClipFromArchive(nullptr, &clip, "ouch1.ogg", tempDir));
    EXPECT_FALSE(Load(nullptr, "ouch1.ogg"));
    EXPECT_FALSE(Load(&clip, ""));
    ResourceArchive closed;
    EXPECT_FALSE(LoadClipFromArchive(&closed, &clip, "ouch1.ogg", tempDir));
    EXPECT_FALSE(clip.loaded);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_EQ(FilesInTempDir(), 0u);
}

TEST_F(SoundsArchiveTest, WithoutATemporaryDirectoryNothingIsExtracted) {
    SoundClip clip;
    EXPECT_FALSE(LoadClipFromArchive(&sounds, &clip, "ouch1.ogg", ""));
    EXPECT_FALSE(fs::exists("ouch1.ogg")) << "nothing lands in the working directory";
}

}  // namespace
}  // namespace bonko
