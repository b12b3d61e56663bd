// The settings store: typed values through a real file, its failure rules, and the parser's
// handling of damaged and hostile files.
#include "platform/settings_store.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "tests/support/scratch.h"

namespace bonko::platform {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// The key path is written with single backslashes once the escapes are read, and it appears in
// that form as the section header in the file.
constexpr std::string_view kKey = "SOFTWARE\\Larkwell\\Bonkathon";

// A string literal with its embedded NULs.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the NUL the compiler adds at the end, so "a\0b" has N = 4 and gives a string of 3
    // bytes. Building the string from the pointer alone would stop at the first embedded NUL.
    return std::string(literal, N - 1);
}

// Gives each test a data folder of its own by pointing XDG_DATA_HOME at a scratch directory, so
// that the store's path and file_ name the same place.
class SettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
        // Only the name is worked out here. Neither the folders nor the file exist yet, so a test
        // that needs a damaged file or a link there makes the folders first.
        file_ = home_ / "Larkwell/Bonkathon/settings.ini";
    }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    // Opens a key of its own on every call, so the answer comes from the store and not from a key
    // the test still holds. A failed open or read gives the bytes de ad, which keeps a failure
    // apart from an empty value.
    std::vector<uint8_t> ReadBytes(std::string_view name, uint32_t* type = nullptr) {
        SettingsKey key;
        if (!key.Open(kKey, KeyAccess::Read)) return {0xde, 0xad};
        std::vector<uint8_t> buffer(1000);
        // Read takes the capacity in size and leaves the value's length there, which the resize
        // below relies on. The longest value read back this way is 256 bytes.
        size_t size = buffer.size();
        if (!key.Read(name, buffer.data(), &size, type)) return {0xde, 0xad};
        buffer.resize(size);
        return buffer;
    }

    ScratchDir home_;
    std::string file_;
};

// Writes one value for each form the file can hold, reads them back through new keys, then checks
// the text itself and the state of the folder.
TEST_F(SettingsStore, ValuesRoundTripByteExactThroughTheFile) {
    EXPECT_EQ(SettingsFilePath(), file_);
    SettingsKey key;
    ASSERT_TRUE(key.Create(kKey));
    // Every byte value once, so NUL, newline, '=' and the bytes above 127 all have to survive a
    // line-based text file.
    std::vector<uint8_t> binary;
    for (int i = 0; i < 256; ++i)
        binary.push_back(uint8_t(i));
    // Little-endian: 0xd2 + 0x04 * 256 = 210 + 1024 = 1234, the number expected in the text below.
    const uint8_t score[4] = {0xd2, 0x04, 0, 0};  // 1234
    // Three bytes cannot be written as a 32-bit number although the type says number, so this
    // value takes the general form of type, colon and hex digits: 4:010203.
    const uint8_t odd[3] = {1, 2, 3};
    ASSERT_TRUE(key.Write("Path", kSettingsString, binary.data(), binary.size()));
    ASSERT_TRUE(key.Write("HighScore", kSettingsNumber, score, 4));
    ASSERT_TRUE(key.Write("Odd", kSettingsNumber, odd, 3));
    // A null pointer is accepted together with a length of zero, and the value still exists
    // afterwards.
    ASSERT_TRUE(key.Write("Empty", kSettingsString, nullptr, 0));
    key.Close();

    uint32_t type = 0;
    EXPECT_EQ(ReadBytes("Path", &type), binary);
    EXPECT_EQ(type, kSettingsString);
    // Written as HighScore and asked for in lower case: names are matched without regard to case,
    // while the file keeps the spelling of the write.
    EXPECT_EQ(ReadBytes("highscore", &type), std::vector<uint8_t>(score, score + 4));
    EXPECT_EQ(type, kSettingsNumber);
    EXPECT_EQ(ReadBytes("Odd"), std::vector<uint8_t>(odd, odd + 3));
    EXPECT_EQ(ReadBytes("Empty"), std::vector<uint8_t>{});

    const std::string text = ReadFile(file_);
    EXPECT_NE(text.find("[SOFTWARE\\Larkwell\\Bonkathon]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("HighScore = number:1234\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Odd = 4:010203\n"), std::string::npos) << text;

    // Nothing but the file is left behind by the atomic replacement, and only its owner reads it.
    std::vector<std::string> names;
    DIR* dir = ::opendir((home_ / "Larkwell/Bonkathon").c_str());
    ASSERT_NE(dir, nullptr);
    // Names with a leading dot are passed over. That leaves out the two directory entries and also
    // the lock file, .settings.ini.lock, which may stay after a save.
    while (dirent* d = ::readdir(dir))
        if (d->d_name[0] != '.') names.push_back(d->d_name);
    ::closedir(dir);
    EXPECT_EQ(names, std::vector<std::string>{"settings.ini"});
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Goes from no file at all, through a parent key alone, to the finished key, checking at each
// stage what has to be refused.
TEST_F(SettingsStore, FailureRules) {
    SettingsKey key;
    // Opening never makes a key, not even for writing; only Create does.
    EXPECT_FALSE(key.Open(kKey, KeyAccess::Read));
    EXPECT_FALSE(key.Open(kKey, KeyAccess::Write));
    EXPECT_FALSE(key.IsOpen());
    const uint8_t v[4] = {1, 0, 0, 0};
    EXPECT_FALSE(key.Write("Flags", kSettingsNumber, v, 4));  // a key that is not open writes nothing
    EXPECT_FALSE(EntryExists(file_));

    ASSERT_TRUE(key.Create("SOFTWARE\\Larkwell"));
    key.Close();
    EXPECT_FALSE(key.Open(kKey, KeyAccess::Write));  // the parent does not make the child

    ASSERT_TRUE(key.Create(kKey));
    ASSERT_TRUE(key.Write("Flags", kSettingsNumber, v, 4));
    key.Close();

    ASSERT_TRUE(key.Open(kKey, KeyAccess::Read));
    EXPECT_FALSE(key.Write("Flags", kSettingsNumber, v, 4));  // opened for reading
    // One byte less than the stored value. The nines show whether a refused read has touched the
    // buffer.
    uint8_t small[3] = {9, 9, 9};
    size_t size = sizeof small;
    EXPECT_FALSE(key.Read("Flags", small, &size));  // does not fit: nothing copied
    EXPECT_EQ(small[0], 9);
    // Set again because size is also an output, so the failed read may have changed it.
    size = sizeof small;
    EXPECT_FALSE(key.Read("Missing", small, &size));

    SettingsKey writer;
    ASSERT_TRUE(writer.Open(kKey, KeyAccess::Write));
    // An '=' in a name would be taken for the separator when the line is parsed again.
    EXPECT_FALSE(writer.Write("bad=name", kSettingsNumber, v, 4));
    EXPECT_FALSE(writer.Write("", kSettingsNumber, v, 4));
    // One byte over the limit, the smallest size that has to be refused.
    std::vector<uint8_t> huge(kMaxSettingsValueBytes + 1);
    EXPECT_FALSE(writer.Write("Huge", kSettingsString, huge.data(), huge.size()));
}

TEST_F(SettingsStore, DamagedFileReadsAsMissingAndIsReplacedWhole) {
    ASSERT_TRUE(MakeDirectory(home_ / "Larkwell"));
    ASSERT_TRUE(MakeDirectory(home_ / "Larkwell/Bonkathon"));
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E of ELF is one. The HighScore line is well formed, but no valid header comes before
    // it, so it belongs to no key and is lost with the rest.
    ASSERT_TRUE(WriteFile(file_, Bytes("\x7f"
                                       "ELF\0\0garbage\n[unterminated\nHighScore = number:1\n")));
    SettingsKey key;
    EXPECT_FALSE(key.Open(kKey, KeyAccess::Read));
    ASSERT_TRUE(key.Create(kKey));
    key.Close();
    // Create on a damaged file starts from what the parser could keep, here nothing, so the new
    // document holds just the created key with no values.
    const SettingsDocument document = ParseSettingsFile(ReadFile(file_));
    ASSERT_EQ(document.keys.size(), 1u);
    EXPECT_EQ(document.keys[0].path, kKey);
    EXPECT_TRUE(document.keys[0].values.empty());
    // Formatting the parsed document has to give the file back byte for byte, which shows that
    // none of the old bytes were carried along.
    EXPECT_EQ(ReadFile(file_), FormatSettingsFile(document));

    // A settings path that cannot be read is never replaced.
    ASSERT_TRUE(DeleteFile(file_));
    // A directory in the file's place stands for a path that exists but cannot be read as
    // settings.
    ASSERT_TRUE(MakeDirectory(file_));
    EXPECT_FALSE(key.Create("SOFTWARE\\Other"));
    EXPECT_TRUE(IsRealDirectory(file_));
}

// Image-based systems link /home to var/home, and data folders get moved to other disks: links to
// directories above the file are followed. Only what is missing is made, never through a link.
TEST_F(SettingsStore, DataFolderReachedThroughLinksIsUsed) {
    ASSERT_TRUE(MakeDirectory(home_ / "var"));
    ASSERT_TRUE(MakeDirectory(home_ / "var/home"));
    ASSERT_TRUE(MakeDirectory(home_ / "disk"));
    ASSERT_TRUE(MakeDirectory(home_ / "disk/Larkwell"));
    ASSERT_TRUE(MakeDirectory(home_ / "moved"));
    ASSERT_EQ(::symlink("var/home", (home_ / "home").c_str()), 0);
    ASSERT_EQ(::symlink("../disk/Larkwell", (home_ / "moved/Larkwell").c_str()), 0);
    ASSERT_TRUE(WriteFile(home_ / "file", ""));
    ASSERT_EQ(::symlink("file", (home_ / "tofile").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (home_ / "dangling").c_str()), 0);
    struct Case {
        const char* dataHome;
        const char* fileLandsIn;  // empty: no store there
    };
    // In the first row home leads to var/home, and the missing user/.local/share is made beneath
    // it. In the second the link is the Larkwell folder itself. The last two links lead to a plain
    // file and to nothing, so no folder can be made beyond them.
    const Case cases[] = {
        {"home/user/.local/share", "var/home/user/.local/share/Larkwell/Bonkathon/"},
        {"moved", "disk/Larkwell/Bonkathon/"},
        {"tofile/share", ""},
        {"dangling/share", ""},
    };
    const uint8_t v[4] = {7, 0, 0, 0};
    for (const Case& c : cases) {
        ::setenv("XDG_DATA_HOME", (home_ / c.dataHome).c_str(), 1);
        SettingsKey key;
        // The write is tried only if the create succeeded, so stored means that the whole save
        // went through.
        const bool stored = key.Create(kKey) && key.Write("Flags", kSettingsNumber, v, 4);
        key.Close();
        // An empty fileLandsIn expects failure, so the comparison checks both outcomes in one
        // line.
        EXPECT_EQ(stored, c.fileLandsIn[0] != 0) << c.dataHome;
        if (!stored) continue;
        // The / binds before the +, so the file name is appended to the joined path; that is why
        // the table's folders end in a slash.
        EXPECT_TRUE(IsRegularFile(home_ / c.fileLandsIn + "settings.ini")) << c.dataHome;
        EXPECT_EQ(ReadBytes("Flags"), std::vector<uint8_t>(v, v + 4)) << c.dataHome;
    }
    // The refused cases must leave no trace: the plain file is still empty, and the dangling
    // link's target has not been made.
    EXPECT_EQ(ReadFile(home_ / "file"), "");
    EXPECT_FALSE(EntryExists(home_ / "nowhere"));
}

// A batch reads the file once, shows its own changes, and writes them all in one replacement at
// Commit; dropped, it writes nothing.
TEST_F(SettingsStore, BatchWritesItsChangesTogetherAtCommit) {
    const uint8_t one[4] = {1, 0, 0, 0}, two[4] = {2, 0, 0, 0};
    {
        SettingsKey key;
        ASSERT_TRUE(key.Create(kKey));
        ASSERT_TRUE(key.Write("A", kSettingsNumber, one, 4));
    }
    const std::string before = ReadFile(file_);
    struct stat was {};
    ASSERT_EQ(::stat(file_.c_str(), &was), 0);
    // The first round drops its batch without a commit. The second round compares the file with
    // the same earlier text, and so also proves that the dropped batch wrote nothing.
    for (bool commit : {false, true}) {
        // Made before the key is opened, so that the key's writes gather in the batch instead of
        // going to the file one by one.
        SettingsBatch batch;
        SettingsKey key;
        ASSERT_TRUE(key.Open(kKey, KeyAccess::Write));
        ASSERT_TRUE(key.Write("A", kSettingsNumber, two, 4));
        ASSERT_TRUE(key.Write("B", kSettingsNumber, two, 4));
        EXPECT_EQ(ReadBytes("A"), std::vector<uint8_t>(two, two + 4)) << "the batch reads its own change";
        EXPECT_EQ(ReadFile(file_), before) << "nothing reaches the file before the commit";
        if (commit) {
            const SettingsCommit done = batch.Commit();
            EXPECT_EQ(done.outcome, SettingsSaved::Saved) << done.detail;
            // Once committed, the batch holds no more changes, and a second commit reports that
            // there was nothing to save.
            EXPECT_EQ(batch.Commit().outcome, SettingsSaved::Nothing);
        }
    }
    EXPECT_EQ(ReadBytes("A"), std::vector<uint8_t>(two, two + 4));
    EXPECT_EQ(ReadBytes("B"), std::vector<uint8_t>(two, two + 4));
    struct stat now {};
    ASSERT_EQ(::stat(file_.c_str(), &now), 0);
    // The old file still exists while its replacement is being written, so the two cannot share an
    // inode number; an equal number would mean the old file had been written in place.
    EXPECT_NE(now.st_ino, was.st_ino) << "replaced, not written in place";
}

// A lock file that cannot be opened (here a directory in its place): every save goes ahead
// unlocked, still atomic, and the first says once that two copies saving at once may lose a change.
TEST_F(SettingsStore, ALockFileThatCannotBeOpenedIsSaidOnce) {
    {
        SettingsKey key;
        ASSERT_TRUE(key.Create(kKey));
    }
    const std::string lock = home_ / "Larkwell/Bonkathon/.settings.ini.lock";
    // The result is ignored, since the lock file may not be there. The name has to be free for the
    // directory made next.
    DeleteFile(lock);  // made by a save only once the folder was there
    ASSERT_TRUE(MakeDirectory(lock));
    // A child process does the saving, so that redirecting stderr does not affect the test
    // program's own output.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::freopen((home_ / "said").c_str(), "w", stderr);
        const uint8_t v[4] = {5, 0, 0, 0};
        bool ok = true;
        // Two separate saves meet the same unusable lock, yet the text checked below holds a
        // single message.
        for (int i = 0; i < 2; ++i) {
            SettingsKey key;
            ok = ok && key.Open(kKey, KeyAccess::Write) && key.Write("Flags", kSettingsNumber, v, 4);
        }
        // _exit does not flush stdio buffers, so the message has to be pushed out to the file
        // first.
        std::fflush(stderr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes("Flags"), std::vector<uint8_t>({5, 0, 0, 0}));
    EXPECT_EQ(ReadFile(home_ / "said"),
              "BONKO: the settings' lock file " + lock +
                  " cannot be opened (Is a directory); two copies of the game saving "
                  "at once may lose one's change.\n");
}

// Two programs saving at once: the second waits for the first's lock, then reads what the first
// wrote, so neither change is lost. The child holds its batch open across the parent's write.
TEST_F(SettingsStore, TwoProgramsSavingAtOnceKeepBothChanges) {
    {
        SettingsKey key;
        ASSERT_TRUE(key.Create(kKey));
    }
    // The child sends one byte through the pipe once it has opened its key, so the parent starts
    // its save while the child's batch is open.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const uint8_t v[4] = {9, 0, 0, 0};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsBatch batch;
        SettingsKey key;
        // The result is kept for the exit status instead of being acted on here, so the byte is
        // sent even if the open failed and the parent is not left waiting in its read.
        const bool ok = key.Open(kKey, KeyAccess::Write);
        (void)!::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        // Written only after the pause, which gives the parent time to reach the lock. Had the
        // parent not waited, the child's commit could replace the file without the parent's value.
        const bool wrote = ok && key.Write("FromChild", kSettingsNumber, v, 4);
        ::_exit(wrote && batch.Commit().outcome == SettingsSaved::Saved ? 0 : 1);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        SettingsKey key;
        ASSERT_TRUE(key.Open(kKey, KeyAccess::Write));
        // With no batch in this process the write is a save of its own. It has to start from the
        // file as the child's commit left it, or FromChild would be missing below.
        EXPECT_TRUE(key.Write("FromParent", kSettingsNumber, v, 4));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(ReadBytes("FromChild"), std::vector<uint8_t>(v, v + 4));
    EXPECT_EQ(ReadBytes("FromParent"), std::vector<uint8_t>(v, v + 4));
}

// A writer killed between making its temporary file and renaming it leaves the file behind; the
// next save removes such files, and nothing else.
TEST_F(SettingsStore, TheNextSaveRemovesTemporaryFilesAKilledWriterLeft) {
    {
        SettingsKey key;
        ASSERT_TRUE(key.Create(kKey));
    }
    const std::string dir = home_ / "Larkwell/Bonkathon/";
    // Leftovers are known by their names: settings.ini. followed by six letters or digits, or
    // .part- followed by ten. The contents do not matter, as the empty one shows.
    ASSERT_TRUE(WriteFile(dir + "settings.ini.Ab12Cd", "[stale\n"));
    ASSERT_TRUE(WriteFile(dir + "settings.ini.zzzzzz", ""));
    ASSERT_TRUE(WriteFile(dir + ".part-Ab12Cd34Ef", "[stale\n"));
    // Near misses, each wrong in one way: five, three or seven characters after settings.ini.,
    // another file's name in front, nine characters after .part-, and ten with an underscore among
    // them.
    const std::vector<std::string> kept = {"settings.ini.Ab12C", "settings.ini.bak", "settings.ini.Ab12Cd7",
                                           "other.ini.Ab12Cd",   ".part-Ab12Cd34E",  ".part-Ab12Cd34E_"};
    for (const std::string& name : kept)
        ASSERT_TRUE(WriteFile(dir + name, "mine"));
    ASSERT_TRUE(WriteFile(home_ / "target", "not ours to remove"));
    // The name fits the pattern, with six characters after the last dot, but the entry is a link.
    // Both the link and its target have to stay.
    ASSERT_EQ(::symlink((home_ / "target").c_str(), (dir + "settings.ini.L1nk00").c_str()), 0);

    SettingsKey key;
    ASSERT_TRUE(key.Open(kKey, KeyAccess::Write));
    const uint8_t v[4] = {1, 0, 0, 0};
    // This save does the cleaning up; the checks follow directly, without closing the key.
    ASSERT_TRUE(key.Write("Flags", kSettingsNumber, v, 4));
    EXPECT_FALSE(EntryExists(dir + "settings.ini.Ab12Cd"));
    EXPECT_FALSE(EntryExists(dir + "settings.ini.zzzzzz"));
    EXPECT_FALSE(EntryExists(dir + ".part-Ab12Cd34Ef"));
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFile(dir + name), "mine") << name;
    EXPECT_TRUE(EntryExists(dir + "settings.ini.L1nk00"));
    EXPECT_EQ(ReadFile(home_ / "target"), "not ours to remove");
}

// The settings path is a link to a file outside the data folder: the values it holds are read,
// the save replaces the link with a file of its own, and the link's target is never written.
TEST_F(SettingsStore, ALinkInTheFilesPlaceIsReplacedNotWrittenThrough) {
    ASSERT_TRUE(MakeDirectory(home_ / "Larkwell"));
    ASSERT_TRUE(MakeDirectory(home_ / "Larkwell/Bonkathon"));
    // A second scratch directory, so the link's target lies outside the data folder.
    ScratchDir elsewhere;
    const std::string text = "[SOFTWARE\\Larkwell\\Bonkathon]\nHighScore = number:1234\n";
    ASSERT_TRUE(WriteFile(elsewhere / "victim", text));
    ASSERT_EQ(::symlink((elsewhere / "victim").c_str(), file_.c_str()), 0);
    SettingsKey key;
    // Opening succeeds because the text behind the link already holds this key; nothing had to be
    // created.
    ASSERT_TRUE(key.Open(kKey, KeyAccess::Write));
    const uint8_t v[4] = {3, 0, 0, 0};
    // A save writes the whole document, so HighScore, read through the link, lands in the new file
    // next to Flags.
    ASSERT_TRUE(key.Write("Flags", kSettingsNumber, v, 4));
    EXPECT_EQ(ReadFile(elsewhere / "victim"), text);
    EXPECT_TRUE(IsRegularFile(file_));
    EXPECT_EQ(ReadBytes("HighScore"), std::vector<uint8_t>({0xd2, 0x04, 0, 0}));
    EXPECT_EQ(ReadBytes("Flags"), std::vector<uint8_t>(v, v + 4));
}

// A save that cannot happen says why, and the file is left as it was.
TEST_F(SettingsStore, AFailedCommitSaysWhatFailed) {
    ASSERT_TRUE(MakeDirectory(home_ / "Larkwell"));
    ASSERT_TRUE(MakeDirectory(home_ / "Larkwell/Bonkathon"));
    ASSERT_TRUE(MakeDirectory(file_));
    SettingsBatch batch;
    SettingsKey key;
    // The failure happens here, inside the batch. The commit below has to report it with its
    // reason, not answer that there was nothing to save.
    EXPECT_FALSE(key.Create(kKey));
    const SettingsCommit done = batch.Commit();
    EXPECT_EQ(done.outcome, SettingsSaved::Failed);
    EXPECT_EQ(done.detail, "reading " + file_ + ": not a regular file");
    EXPECT_TRUE(IsRealDirectory(file_));
}

// A relative XDG_DATA_HOME is ignored, and the path is built from HOME and .local/share instead.
TEST_F(SettingsStore, RelativeDataHomeFallsBackToHome) {
    ScratchDir home;
    ::setenv("XDG_DATA_HOME", "relative", 1);
    const char* saved = std::getenv("HOME");
    // Copied before HOME is changed, because setenv may invalidate the pointer getenv returned.
    // Whether it was set at all is kept in the pointer's null test.
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", home.path().c_str(), 1);
    // The directory's path already ends in a slash, so the rest is appended directly.
    EXPECT_EQ(SettingsFilePath(), home.path() + ".local/share/Larkwell/Bonkathon/settings.ini");
    if (saved)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// What the parser keeps of each damaged or hostile text.
TEST(SettingsParser, KeepsOnlyCompleteWellFormedLines) {
    // A run as long as the largest file the parser takes. Placed between two good lines, it pushes
    // the second beyond the limit.
    const std::string big(kMaxSettingsFileBytes, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // FormatSettingsFile of what survives, without its comment line
    };
    // A last line without its newline is dropped even if it looks valid, since number:12 may be
    // the start of number:1234. Numbers end at 4294967295, which is 2^32 - 1. Hex needs an even
    // count of digits and comes out in lower case. When [k] merges into [K], the first spelling of
    // the key stays, but the later value brings its own name. The over-long value has 2 * max + 2
    // digits, one byte too many.
    const std::vector<Case> cases = {
        {"plain", "[K]\nA = number:7\nB = 1:00ff\n", "[K]\nA = number:7\nB = 1:00ff\n"},
        {"cut inside a value", "[K]\nA = number:1234\nB = number:12", "[K]\nA = number:1234\n"},
        {"cut inside a header", "[K]\nA = number:1\n[K2", "[K]\nA = number:1\n"},
        {"value before any key", "A = number:1\n[K]\n", "[K]\n"},
        {"bad section drops its values", "[K]\nA = number:1\n[bad]x\nB = number:2\n", "[K]\nA = number:1\n"},
        {"NUL in a line", Bytes("[K]\nA = numb\0er:1\nB = number:2\n"), "[K]\nB = number:2\n"},
        {"bad hex", "[K]\nA = 1:0g\nB = 1:abc\nC = 1:AB\n", "[K]\nC = 1:ab\n"},
        {"number out of range", "[K]\nA = number:4294967296\nB = number:-1\nC = number:4294967295\n",
         "[K]\nC = number:4294967295\n"},
        {"type out of range", "[K]\nA = 99999999999:00\nB = 7:\n", "[K]\nB = 7:\n"},
        {"later value wins, keys merge", "[K]\nA = number:1\n[k]\na = number:2\n", "[K]\na = number:2\n"},
        {"comments, blanks, CRLF", "# c\n\n[K]\r\n  A = number:5  \r\n", "[K]\nA = number:5\n"},
        {"leading byte-order mark", "\xef\xbb\xbf[K]\nA = number:5\n", "[K]\nA = number:5\n"},
        {"byte-order mark inside",
         "[K]\n\xef\xbb\xbf"
         "A = number:5\n",
         "[K]\n"},
        {"bounded file", "[K]\nA = number:1\n" + big + "\nB = number:2\n", "[K]\nA = number:1\n"},
        {"over-long value", "[K]\nA = 1:" + std::string(2 * kMaxSettingsValueBytes + 2, 'a') + "\n", "[K]\n"},
    };
    for (const Case& c : cases) {
        const std::string formatted = FormatSettingsFile(ParseSettingsFile(c.text));
        // The formatted text opens with a comment and a blank line, so the first double newline
        // marks where the keys start. If there is none, nothing survived and the body counts as
        // empty.
        const size_t body = formatted.find("\n\n");
        EXPECT_EQ(body == std::string::npos ? "" : formatted.substr(body + 2), c.expected) << c.what;
    }
}

// The reverse check: a document built by hand has to come back with the same order, names, types
// and bytes.
TEST(SettingsParser, FormatThenParseGivesTheDocumentBack) {
    SettingsDocument document;
    // A key without values has to survive as a bare header.
    document.keys.push_back({"SOFTWARE\\Larkwell", {}});
    // The values cover raw bytes with NULs among them and at the end, the largest 32-bit number, a
    // number type with only one byte, and type 0 with no data.
    document.keys.push_back({"SOFTWARE\\Larkwell\\Bonkathon",
                             {{"Path", kSettingsString, {0x2f, 0, 0x80, 0xdc, 0, 0}},
                              {"HighScore", kSettingsNumber, {0xff, 0xff, 0xff, 0xff}},
                              {"Short", kSettingsNumber, {1}},
                              {"Empty", 0, {}}}});
    const SettingsDocument back = ParseSettingsFile(FormatSettingsFile(document));
    // The size checks here and in the loop stop the test before an index could run past the end of
    // a shorter result.
    ASSERT_EQ(back.keys.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(back.keys[k].path, document.keys[k].path);
        ASSERT_EQ(back.keys[k].values.size(), document.keys[k].values.size());
        for (size_t v = 0; v < back.keys[k].values.size(); ++v) {
            EXPECT_EQ(back.keys[k].values[v].name, document.keys[k].values[v].name);
            EXPECT_EQ(back.keys[k].values[v].type, document.keys[k].values[v].type);
            EXPECT_EQ(back.keys[k].values[v].data, document.keys[k].values[v].data);
        }
    }
}

}  // namespace
}  // namespace bonko::platform
