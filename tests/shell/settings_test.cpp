// The stored settings through a real settings file: first start, the switch word, the best score,
// the stored directory, a moved game, and files cut anywhere.
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "platform/settings_store.h"
#include "shell/utf16.h"
#include "tests/support/fresh_process.h"
#include "tests/support/scratch.h"

namespace bonko {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// Stands in for the game object and the process-wide switches.
struct FakeGame {
    int32_t highScore = 0;
    bool showFrameRate = false;
    bool musicEnabled = true;
    bool soundEnabled = true;
    SettingsTarget target() { return {highScore, showFrameRate, musicEnabled, soundEnabled}; }
};

class Settings : public test::FreshProcessTest {
  protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        FreshProcessTest::SetUp();
        for (const char* d : {"opt", "opt/game", "opt/moved"})
            ASSERT_TRUE(platform::MakeDirectory(tree_ / d));
        ASSERT_TRUE(WriteFile(tree_ / "opt/game/bonko", ""));
        search_ = {tree_.path(), ""};
    }
    void TearDown() override {
        FreshProcessTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
    }

    void Load(FakeGame& game) {
        installDir.clear();
        SettingsTarget target = game.target();
        LoadSettings(target, search_);
    }
    void Save(FakeGame& game) { SaveSettings(game.target()); }

    // The stored value, or nothing when it cannot be read.
    std::optional<std::vector<uint8_t>> Stored(std::string_view name) {
        platform::SettingsKey key;
        if (!key.Open(kSettingsKey, platform::KeyAccess::Read)) return std::nullopt;
        std::vector<uint8_t> data(platform::kMaxSettingsValueBytes);
        size_t size = data.size();
        if (!key.Read(name, data.data(), &size)) return std::nullopt;
        data.resize(size);
        return data;
    }
    std::optional<uint32_t> StoredNumber(std::string_view name) {
        const auto data = Stored(name);
        if (!data || data->size() != 4) return std::nullopt;
        return uint32_t((*data)[0]) | uint32_t((*data)[1]) << 8 | uint32_t((*data)[2]) << 16 |
               uint32_t((*data)[3]) << 24;
    }
    std::optional<std::string> StoredPath() {
        const auto data = Stored("Path");
        std::string directory;
        if (!data || data->size() % 2 || !DecodePathValue(data->data(), data->size(), directory))
            return std::nullopt;
        return directory;
    }
    void Store(std::string_view name, uint32_t type, std::string_view bytes) {
        platform::SettingsKey key;
        ASSERT_TRUE(key.Create(kSettingsParentKey));
        ASSERT_TRUE(key.Create(kSettingsKey));
        ASSERT_TRUE(key.Write(name, type, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    void StoreNumber(std::string_view name, uint32_t value) {
        const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
        Store(name, platform::kSettingsNumber, std::string_view(bytes, 4));
    }
    void StorePath(std::string_view directory) {
        Store("Path", platform::kSettingsString, EncodePathValue(directory));
    }

    ScratchDir data_;
    ScratchDir tree_;
    InstallSearch search_;
};

TEST_F(Settings, FirstStartCreatesTheKeyAndWritesThePathAtOnce) {
    FakeGame game;
    Load(game);
    EXPECT_EQ(installDir, tree_ / "opt/game/");
    EXPECT_EQ(StoredPath(), tree_ / "opt/game/");
    EXPECT_FALSE(StoredNumber("HighScore"));
    EXPECT_EQ(game.highScore, 0);
    EXPECT_TRUE(game.musicEnabled && game.soundEnabled && !game.showFrameRate);
    EXPECT_FALSE(tempDir.empty());
    platform::SettingsKey parent;
    EXPECT_TRUE(parent.Open(kSettingsParentKey, platform::KeyAccess::Read));

    Save(game);
    EXPECT_EQ(StoredPath(), tree_ / "opt/game/");
    EXPECT_EQ(StoredNumber("HighScore"), 0u);
    EXPECT_EQ(StoredNumber("Flags"), 0u);
}

TEST_F(Settings, SwitchWordIsReadAndWrittenBack) {
    struct Case {
        uint32_t stored;
        bool music, sound, frameRate;
    };
    const Case cases[] = {
        {0, true, true, false},   {1, true, false, false}, {2, false, true, false},
        {3, false, false, false}, {4, true, true, true},   {0xfffffff8, true, true, false},
    };
    for (const Case& c : cases) {
        StoreNumber("Flags", c.stored);
        FakeGame game;
        Load(game);
        EXPECT_EQ(game.musicEnabled, c.music) << c.stored;
        EXPECT_EQ(game.soundEnabled, c.sound) << c.stored;
        EXPECT_EQ(game.showFrameRate, c.frameRate) << c.stored;
        game.showFrameRate = false;  // the loading sequence switches the display off again
        Save(game);
        EXPECT_EQ(StoredNumber("Flags"), c.stored & 3) << c.stored;
    }
}

TEST_F(Settings, EncodeAndApplyFlags) {
    FakeGame game;
    SettingsTarget target = game.target();
    EXPECT_EQ(EncodeFlags(target), 0u);
    game.soundEnabled = false;
    EXPECT_EQ(EncodeFlags(target), SoundOffFlag);
    game.musicEnabled = false;
    game.showFrameRate = true;
    EXPECT_EQ(EncodeFlags(target), SoundOffFlag | MusicOffFlag | FrameRateFlag);
    FakeGame fresh;
    SettingsTarget freshTarget = fresh.target();
    ApplyFlags(freshTarget, 0);
    EXPECT_TRUE(fresh.musicEnabled && fresh.soundEnabled && !fresh.showFrameRate);
    ApplyFlags(freshTarget, MusicOffFlag);
    EXPECT_TRUE(!fresh.musicEnabled && fresh.soundEnabled);
}

TEST_F(Settings, HighScoreReadsBackAndAResetIsWritten) {
    StorePath(tree_ / "opt/game/");
    StoreNumber("HighScore", 1234);
    FakeGame game;
    Load(game);
    EXPECT_EQ(game.highScore, 1234);
    Save(game);
    EXPECT_EQ(StoredNumber("HighScore"), 1234u);
    game.highScore = 0;
    Save(game);
    EXPECT_EQ(StoredNumber("HighScore"), 0u);

    Store("HighScore", platform::kSettingsString, "\x07");  // short data reads zero-padded
    Load(game);
    EXPECT_EQ(game.highScore, 7);
}

// Two copies of the game share the data folder: the one that exits last must not take the best
// score back to its own lower one. Only the player's reset in a run lowers it.
TEST_F(Settings, ASaveNeverLowersTheBestAnotherCopyStored) {
    StorePath(tree_ / "opt/game/");
    StoreNumber("HighScore", 0);
    FakeGame first, second;
    Load(first);
    Load(second);
    first.highScore = 19100;
    Save(first);
    second.highScore = 100;
    Save(second);
    EXPECT_EQ(StoredNumber("HighScore"), 19100u);

    FakeGame later;
    Load(later);
    EXPECT_EQ(later.highScore, 19100);
    later.highScore = 0;  // the reset in the menu
    Save(later);
    EXPECT_EQ(StoredNumber("HighScore"), 0u);
    later.highScore = 500;  // then a round after the reset
    Save(later);
    EXPECT_EQ(StoredNumber("HighScore"), 500u);
}

// A save that cannot be made says so on stderr; one that is made says nothing.
TEST_F(Settings, AFailedSaveSaysSoAndAGoodOneSaysNothing) {
    StorePath(tree_ / "opt/game/");
    FakeGame game;
    Load(game);
    ::testing::internal::CaptureStderr();
    Save(game);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    const std::string file = platform::SettingsFilePath();
    ASSERT_TRUE(platform::DeleteFile(file));
    ASSERT_TRUE(platform::MakeDirectory(file));
    ::testing::internal::CaptureStderr();
    Save(game);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "BONKO: the settings were not saved (reading " + file +
                  ": not a regular file); the file keeps what it held before.\n");
    EXPECT_TRUE(platform::IsRealDirectory(file));
}

TEST_F(Settings, StoredPathComesBackWithExactlyOneSeparator) {
    const std::string dir = tree_ / "opt/game";
    for (const std::string& stored : {dir, dir + "//", dir + "/"}) {
        StorePath(stored);
        FakeGame game;
        Load(game);
        EXPECT_EQ(installDir, dir + "/") << stored;
        Save(game);
        EXPECT_EQ(StoredPath(), dir + "/") << stored;
    }
}

TEST_F(Settings, MovedGameIsFoundAgainAndTheNewPlaceWritten) {
    StorePath(tree_ / "opt/game/");
    ASSERT_TRUE(platform::RenameFile(tree_ / "opt/game/bonko", tree_ / "opt/moved/bonko"));
    FakeGame game;
    Load(game);
    EXPECT_EQ(installDir, tree_ / "opt/moved/");
    Save(game);
    EXPECT_EQ(StoredPath(), tree_ / "opt/moved/");

    // A stored value that no directory encodes to reads as missing: the search decides.
    Store("Path", platform::kSettingsString, std::string("\x00\xd8/\x00", 4));
    Load(game);
    EXPECT_EQ(installDir, tree_ / "opt/moved/");
}

TEST_F(Settings, StoredPathOfAnyLengthTheSystemTakesReadsBack) {
    // Compared by length and bytes, so that a failure does not print kilobytes.
    auto same = [](const std::optional<std::string>& got, const std::string& want) {
        return got == want ? ::testing::AssertionSuccess()
                           : ::testing::AssertionFailure()
                                 << (got ? got->size() : 0) << " bytes, not " << want.size();
    };
    // A deep directory that holds the game, outside the tree the search walks.
    ScratchDir far;
    std::string dir = far.path();
    while (dir.size() < 2000) {
        dir += std::string(200, 'd') + '/';
        ASSERT_TRUE(platform::MakeDirectory(dir));
    }
    ASSERT_TRUE(WriteFile(dir + "bonko", ""));
    StorePath(dir);
    FakeGame game;
    Load(game);
    EXPECT_TRUE(same(installDir, dir));
    Save(game);
    EXPECT_TRUE(same(StoredPath(), dir));

    // Where the game is found nowhere the stored directory stands: the longest one taken has
    // kMaxDirectoryBytes with its separator, one byte more is not taken.
    ScratchDir nothing;
    search_ = {nothing.path(), ""};
    const std::string longest = "/" + std::string(kMaxDirectoryBytes - 2, 'x') + "/";
    StorePath(longest);
    Load(game);
    EXPECT_TRUE(same(installDir, longest));
    Save(game);
    EXPECT_TRUE(same(StoredPath(), longest));
    StorePath("/y" + longest.substr(1));
    Load(game);
    EXPECT_TRUE(same(installDir, ""));
}

TEST_F(Settings, RelativeStoredPathIsTakenAsMissing) {
    // From inside the tree the relative value would name the game; it must not depend on that.
    char cwd[PATH_MAX];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(tree_.path().c_str()), 0);
    for (const char* stored : {"opt/game", "opt/game/", "./opt/game"}) {
        StorePath(stored);
        FakeGame game;
        Load(game);
        EXPECT_EQ(installDir, tree_ / "opt/game/") << stored;
        Save(game);
        EXPECT_EQ(StoredPath(), tree_ / "opt/game/") << stored;
    }
    ASSERT_EQ(::chdir(cwd), 0);
}

// Another program (or a hand) grew the file past what the store reads: the save still leaves a
// file, within the bound, that holds the three values, and the next start reads them.
TEST_F(Settings, OversizedSettingsFileIsReplacedByOneHoldingTheValues) {
    std::string values;
    for (int i = 0; values.size() <= platform::kMaxSettingsFileBytes; ++i) {
        const std::string n = std::to_string(i);
        values.append("V").append(n).append("=number:").append(n).append("\n");
    }
    const std::string key = "[SOFTWARE\\Larkwell\\Bonkathon]\n", score = "HighScore = number:1234\n";
    const std::string junk = "[Junk]\n" + values;
    // Other values after ours, before ours, and inside our key before ours.
    const std::pair<std::string, int32_t> cases[] = {
        {key + score + junk, 1234}, {junk + key + score, 0}, {key + values + score, 0}};
    ASSERT_TRUE(platform::MakeDirectory(data_ / "Larkwell"));
    ASSERT_TRUE(platform::MakeDirectory(data_ / "Larkwell/Bonkathon"));
    for (const auto& [text, score] : cases) {
        ASSERT_TRUE(WriteFile(platform::SettingsFilePath(), text));
        FakeGame game;
        Load(game);
        EXPECT_EQ(game.highScore, score);
        game.highScore = 4321;
        game.soundEnabled = false;
        Save(game);
        EXPECT_EQ(StoredNumber("HighScore"), 4321u) << score;
        EXPECT_EQ(StoredNumber("Flags"), SoundOffFlag) << score;
        EXPECT_EQ(StoredPath(), tree_ / "opt/game/") << score;
        EXPECT_LE(ReadFile(platform::SettingsFilePath()).size(), platform::kMaxSettingsFileBytes);
        FakeGame again;
        Load(again);
        EXPECT_EQ(again.highScore, 4321) << score;
        EXPECT_FALSE(again.soundEnabled) << score;
    }
}

TEST_F(Settings, ByteOrderMarkDoesNotHideTheKey) {
    // As an editor that marks its UTF-8 saves leaves the file.
    ASSERT_TRUE(platform::MakeDirectory(data_ / "Larkwell"));
    ASSERT_TRUE(platform::MakeDirectory(data_ / "Larkwell/Bonkathon"));
    ASSERT_TRUE(WriteFile(platform::SettingsFilePath(),
                          "\xef\xbb\xbf[SOFTWARE\\Larkwell\\Bonkathon]\nHighScore = number:1234\n"));
    FakeGame game;
    Load(game);
    EXPECT_EQ(game.highScore, 1234);
    Save(game);
    EXPECT_EQ(StoredNumber("HighScore"), 1234u);
}

TEST_F(Settings, RunningExecutablesDirectoryWinsOverTheStoredOne) {
    // A second build of the game runs while the stored directory still holds the first one.
    ScratchDir own;
    ASSERT_TRUE(WriteFile(own / "bonko", ""));
    StorePath(tree_ / "opt/game/");
    search_.firstDirectory = own.path();
    FakeGame game;
    Load(game);
    EXPECT_EQ(installDir, own.path());
    Save(game);
    EXPECT_EQ(StoredPath(), own.path());

    // A running executable without the marker beside it (a test program, a copy) changes nothing.
    ScratchDir bare;
    search_.firstDirectory = bare.path();
    StorePath(tree_ / "opt/game/");
    Load(game);
    EXPECT_EQ(installDir, tree_ / "opt/game/");
}

// Counts the opens of one directory itself (not of what lies in it): each walk of the file
// system opens its root once.
class DirectoryOpens {
  public:
    explicit DirectoryOpens(const std::string& directory) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The closes keep two opens in a row apart: identical events in a row are merged.
        if (fd_ >= 0 && ::inotify_add_watch(fd_, directory.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~DirectoryOpens() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool watching() const { return fd_ >= 0; }
    // Opens since the last call.
    int Take() {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len == 0 && (event->mask & IN_OPEN)) ++opens;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return opens;
    }

  private:
    int fd_ = -1;
};

TEST_F(Settings, TheFileSystemIsWalkedAtMostOnce) {
    ScratchDir nothing, own, renamed;
    ASSERT_TRUE(WriteFile(own / "bonko", ""));
    for (const char* name : {"bonko-renamed", "Art.dat", "Sounds.dat"})
        ASSERT_TRUE(WriteFile(renamed / name, ""));
    DirectoryOpens opens(nothing.path());
    if (!opens.watching()) GTEST_SKIP() << "no inotify here";
    struct Case {
        const char* what;
        bool firstStart;
        std::string firstDirectory;
        int walks;
    };
    const Case cases[] = {
        {"first start, found nowhere", true, "", 1},
        {"stored directory stale, found nowhere", false, "", 1},
        {"first start, beside the running executable", true, own.path(), 0},
        {"stored directory stale, beside the running executable", false, own.path(), 0},
        {"first start, a renamed executable beside the game's files", true, renamed.path(), 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::DeleteFile(platform::SettingsFilePath()) || c.firstStart);
        if (!c.firstStart) StorePath(tree_ / "opt/moved/");
        search_ = {nothing.path(), c.firstDirectory, {"Art.dat", "Sounds.dat"}};
        opens.Take();
        FakeGame game;
        Load(game);
        EXPECT_EQ(opens.Take(), c.walks) << c.what;
        EXPECT_EQ(installDir,
                  c.firstDirectory.empty() && !c.firstStart ? tree_ / "opt/moved/" : c.firstDirectory)
            << c.what;
    }
}

// No settings file yet, and none can be made: the game still finds itself, and says once, at the
// start, with the reason, that nothing of the run will be kept; the saves at the end say no more.
TEST_F(Settings, AFirstSaveThatCannotBeMadeIsSaidOnceWithItsReason) {
    struct Case {
        const char* what;
        std::string dataHome;   // XDG_DATA_HOME
        std::string file;       // a file planted here first
        std::string directory;  // a directory planted here first, with `mode`
        mode_t mode = 0;
        std::string reason;  // what the line names
    };
    std::vector<Case> cases = {
        {"the data home is a file", data_ / "file", data_ / "file", "", 0,
         "making " + data_ / "file/Larkwell/Bonkathon/: Not a directory"},
        {"a file where the game's folder goes", data_ / "home", data_ / "home/Larkwell", data_ / "home", 0700,
         "making " + data_ / "home/Larkwell/Bonkathon/: Not a directory"},
    };
    if (::geteuid() != 0)  // the superuser writes anywhere
        cases.push_back({"a folder that cannot be written", data_ / "locked", "", data_ / "locked", 0500,
                         "making " + data_ / "locked/Larkwell/Bonkathon/: Permission denied"});
    for (const Case& c : cases) {
        if (!c.directory.empty()) {
            ASSERT_TRUE(platform::MakeDirectory(c.directory)) << c.what;
        }
        if (!c.file.empty()) {
            ASSERT_TRUE(WriteFile(c.file, "")) << c.what;
        }
        if (c.mode) {
            ASSERT_EQ(::chmod(c.directory.c_str(), c.mode), 0) << c.what;
        }
        ::setenv("XDG_DATA_HOME", c.dataHome.c_str(), 1);
        FakeGame game;
        ::testing::internal::CaptureStderr();
        Load(game);
        game.highScore = 5;
        Save(game);
        Save(game);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (c.mode) ::chmod(c.directory.c_str(), 0700);
        EXPECT_EQ(installDir, tree_ / "opt/game/") << c.what;
        EXPECT_EQ(said, "BONKO: the settings cannot be saved (" + c.reason +
                            "); the best score and the switches will not be kept.\n")
            << c.what;
        EXPECT_FALSE(platform::EntryExists(c.dataHome + "/Larkwell/Bonkathon")) << c.what;
    }
}

// An unreadable file in the settings' place at a first start: said once, at the start.
TEST_F(Settings, AnUnreadableFileAtTheFirstStartIsSaidOnce) {
    const std::string file = platform::SettingsFilePath();
    ASSERT_TRUE(platform::MakeDirectory(data_ / "Larkwell"));
    ASSERT_TRUE(platform::MakeDirectory(data_ / "Larkwell/Bonkathon"));
    ASSERT_TRUE(platform::MakeDirectory(file));
    FakeGame game;
    ::testing::internal::CaptureStderr();
    Load(game);
    Save(game);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "BONKO: the settings cannot be saved (reading " + file +
                  ": not a regular file); the best score and the switches will not be kept.\n");
    EXPECT_TRUE(platform::IsRealDirectory(file));
}

TEST_F(Settings, FileCutAtEveryByteNeverLosesOrBendsAValue) {
    StorePath(tree_ / "opt/game/");
    StoreNumber("HighScore", 1234);
    StoreNumber("Flags", 3);
    const std::string full = ReadFile(platform::SettingsFilePath());
    ASSERT_FALSE(full.empty());
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        const std::string prefix = full.substr(0, cut);
        ASSERT_TRUE(WriteFile(platform::SettingsFilePath(), prefix));
        bool scoreSurvived = false, flagsSurvived = false;
        for (const auto& key : platform::ParseSettingsFile(prefix).keys)
            for (const auto& value : key.values) {
                scoreSurvived |= value.name == "HighScore";
                flagsSurvived |= value.name == "Flags";
            }
        FakeGame game;
        Load(game);
        EXPECT_EQ(installDir, tree_ / "opt/game/") << cut;
        EXPECT_EQ(game.highScore, scoreSurvived ? 1234 : 0) << cut;
        EXPECT_EQ(game.musicEnabled, !flagsSurvived) << cut;
        EXPECT_EQ(game.soundEnabled, !flagsSurvived) << cut;
        Save(game);
        // The save writes every value again; none of them is one the file never held.
        EXPECT_EQ(StoredPath(), tree_ / "opt/game/") << cut;
        EXPECT_EQ(StoredNumber("HighScore"), uint32_t(game.highScore)) << cut;
        EXPECT_EQ(StoredNumber("Flags"), flagsSurvived ? 3u : 0u) << cut;
    }
}

}  // namespace
}  // namespace bonko
