// The install directory: stored form, the depth-first search for the executable, verification,
// and the paths built from the two directories.
#include "shell/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "tests/support/fresh_process.h"
#include "tests/support/scratch.h"

namespace bonko {
namespace {

using test::ScratchDir;
using test::WriteFile;

// Makes each directory of `dirs` under `root`, outermost first, and an executable in `at`.
void Plant(const std::string& root, const std::vector<std::string>& dirs, const std::string& at) {
    for (const std::string& d : dirs)
        ASSERT_TRUE(platform::MakeDirectory(root + d)) << d;
    if (!at.empty()) {
        ASSERT_TRUE(WriteFile(root + at + "bonko", "#!/bin/true\n"));
    }
}

class Paths : public test::FreshProcessTest {
  protected:
    ScratchDir tree_;
};

TEST_F(Paths, StoredDirectoryGetsExactlyOneSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/game", "/opt/game/"},
        {"/opt/game/", "/opt/game/"},
        {"/opt/game//", "/opt/game/"},
        {"/", "/"},
        {"", "/"},
        {"relative", "unchanged"},  // a relative directory would depend on the working directory
        {"./opt/", "unchanged"},
    };
    for (const auto& [stored, expected] : cases) {
        installDir = "unchanged";
        SetInstallDirFromStored(stored);
        EXPECT_EQ(installDir, expected) << stored;
    }
    installDir = "/kept/";
    SetInstallDirFromStored("/" + std::string(kMaxDirectoryBytes, 'x'));
    EXPECT_EQ(installDir, "/kept/");
}

TEST_F(Paths, SearchFindsTheExecutableTwoDirectoriesDown) {
    Plant(tree_.path(), {"opt", "opt/game", "usr"}, "opt/game/");
    EXPECT_TRUE(FindInstallDir(tree_.path(), kExecutableName));
    EXPECT_EQ(installDir, tree_ / "opt/game/");
}

TEST_F(Paths, ExecutableAtTheRootGivesTheRoot) {
    Plant(tree_.path(), {"sub"}, "");
    ASSERT_TRUE(WriteFile(tree_ / "bonko", ""));
    EXPECT_TRUE(FindInstallDir(tree_.path(), kExecutableName));
    EXPECT_EQ(installDir, tree_.path());
}

TEST_F(Paths, FirstInListingOrderWinsDepthFirst) {
    // Each of the two top directories holds an executable, one of them deeper down; whichever the
    // file system lists first is searched all the way down before the other.
    Plant(tree_.path(), {"a", "a/deep", "b"}, "a/deep/");
    Plant(tree_.path(), {}, "b/");
    platform::DirectoryListing listing;
    ASSERT_TRUE(listing.Open(tree_.path()));
    platform::DirectoryEntry first;
    ASSERT_TRUE(listing.Next(first));
    EXPECT_TRUE(FindInstallDir(tree_.path(), kExecutableName));
    EXPECT_EQ(installDir, first.name == "a" ? tree_ / "a/deep/" : tree_ / "b/");
}

TEST_F(Paths, SearchFollowsNoLinksAndTakesOnlyRegularFiles) {
    ScratchDir elsewhere;
    Plant(elsewhere.path(), {"hidden"}, "hidden/");
    Plant(tree_.path(), {"bonko", "loops"}, "");
    ASSERT_EQ(::symlink(tree_.path().c_str(), (tree_ / "loops/up").c_str()), 0);
    ASSERT_EQ(::symlink("..", (tree_ / "loops/parent").c_str()), 0);
    ASSERT_EQ(::symlink((elsewhere / "hidden").c_str(), (tree_ / "link").c_str()), 0);
    ASSERT_EQ(::symlink((elsewhere / "hidden/bonko").c_str(), (tree_ / "loops/bonko").c_str()), 0);
    installDir = "/before/";
    EXPECT_FALSE(FindInstallDir(tree_.path(), kExecutableName));
    EXPECT_EQ(installDir, "/before/");

    Plant(tree_.path(), {"real"}, "real/");
    EXPECT_TRUE(FindInstallDir(tree_.path(), kExecutableName));
    EXPECT_EQ(installDir, tree_ / "real/");

    EXPECT_FALSE(FindInstallDir("", kExecutableName));
    EXPECT_FALSE(FindInstallDir(tree_.path(), ""));
}

TEST_F(Paths, SearchFromTheRootTriesTheExecutablesDirectoryFirst) {
    ScratchDir own;
    Plant(own.path(), {}, "");
    ASSERT_TRUE(WriteFile(own / "bonko", ""));
    Plant(tree_.path(), {"x"}, "x/");
    EXPECT_TRUE(FindInstallDirFromRoot({tree_.path(), own.path()}));
    EXPECT_EQ(installDir, own.path());
    ScratchDir empty;
    EXPECT_TRUE(FindInstallDirFromRoot({tree_.path(), empty.path()}));
    EXPECT_EQ(installDir, tree_ / "x/");
}

// A renamed executable beside the game's files: its directory is the install directory, and no
// marker planted elsewhere is looked for. Without every one of the files the walk decides.
TEST_F(Paths, ExecutablesDirectoryWithTheGamesFilesWinsWhateverItIsCalled) {
    ScratchDir own, shared;
    Plant(tree_.path(), {"x"}, "x/");
    ASSERT_TRUE(WriteFile(own / "bonko-renamed", ""));
    ASSERT_TRUE(WriteFile(own / "Art.dat", ""));
    ASSERT_TRUE(WriteFile(shared / "Sounds.dat", ""));
    ASSERT_EQ(::symlink((shared / "Sounds.dat").c_str(), (own / "Sounds.dat").c_str()), 0);  // links count
    const std::vector<std::string> files = {"Art.dat", "Sounds.dat"};
    EXPECT_TRUE(FindInstallDirFromRoot({tree_.path(), own.path(), files}));
    EXPECT_EQ(installDir, own.path());

    EXPECT_TRUE(
        FindInstallDirFromRoot({tree_.path(), own.path(), {"Art.dat", "Sounds.dat", "Music/Jazz.ogg"}}));
    EXPECT_EQ(installDir, tree_ / "x/");
    installDir.clear();
    EXPECT_TRUE(FindInstallDirFromRoot({tree_.path(), own.path()}));  // no files named: the marker only
    EXPECT_EQ(installDir, tree_ / "x/");
}

// Anyone may plant a file called bonko where others can write: the walk never enters such a
// directory, nor anything below it.
TEST_F(Paths, SearchNeverEntersADirectoryAnotherUserMayWrite) {
    struct Case {
        const char* dir;
        mode_t mode;
        uid_t owner;  // -1: ours
        gid_t group;  // -1: ours
    };
    const bool root = ::geteuid() == 0;
    std::vector<Case> cases = {{"open", 0777, uid_t(-1), gid_t(-1)},
                               {"sticky", 01777, uid_t(-1), gid_t(-1)},
                               {"open/below", 0755, uid_t(-1), gid_t(-1)}};
    if (root) {
        cases.push_back({"theirs", 0755, 4242, gid_t(-1)});
        cases.push_back({"group", 0775, uid_t(-1), 4242});
    }
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::MakeDirectory(tree_ / c.dir)) << c.dir;
        ASSERT_TRUE(WriteFile(tree_ / c.dir + "/bonko", "")) << c.dir;
    }
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod((tree_ / c.dir).c_str(), c.mode), 0) << c.dir;
        ASSERT_EQ(::lchown((tree_ / c.dir).c_str(), c.owner, c.group), 0) << c.dir;
    }
    installDir = "/before/";
    EXPECT_FALSE(FindInstallDir(tree_.path(), kExecutableName));
    EXPECT_EQ(installDir, "/before/");

    // Group-writable by our own group, and root's own directories, are ours to trust.
    Plant(tree_.path(), {"ours"}, "ours/");
    ASSERT_EQ(::chmod((tree_ / "ours").c_str(), 0775), 0);
    EXPECT_TRUE(FindInstallDir(tree_.path(), kExecutableName));
    EXPECT_EQ(installDir, tree_ / "ours/");

    // A root that others may write to is not searched at all.
    ASSERT_EQ(::chmod(tree_.path().c_str(), 0777), 0);
    installDir.clear();
    EXPECT_FALSE(FindInstallDir(tree_.path(), kExecutableName));
    ASSERT_EQ(::chmod(tree_.path().c_str(), 0700), 0);
}

// The running executable's directory, or a stored one, that others may change is refused as the
// walk refuses one: the search goes on elsewhere, and the refusal is said once a run.
TEST_F(Paths, ADirectoryOthersMayChangeIsNeverTakenAndThatIsSaidOnce) {
    ScratchDir own;
    ASSERT_TRUE(WriteFile(own / "bonko", ""));
    ASSERT_EQ(::chmod(own.path().c_str(), 0777), 0);
    Plant(tree_.path(), {"x"}, "x/");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(TakeExecutableDirectory({tree_.path(), own.path()}));
    EXPECT_TRUE(FindInstallDirFromRoot({tree_.path(), own.path()}));
    EXPECT_EQ(installDir, tree_ / "x/");
    installDir = own.path();  // as stored by an earlier run
    VerifyInstallDir({tree_.path(), own.path()});
    EXPECT_EQ(installDir, tree_ / "x/");
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "BONKO: " + own.path() +
            " is not used as the game's directory: users other than this one may change what it holds.\n");

    ASSERT_EQ(::chmod(own.path().c_str(), 0755), 0);
    EXPECT_TRUE(TakeExecutableDirectory({tree_.path(), own.path()}));
    EXPECT_EQ(installDir, own.path());
}

TEST_F(Paths, VerifyKeepsAGoodDirectoryAndReplacesAStaleOne) {
    Plant(tree_.path(), {"old", "new"}, "new/");
    const InstallSearch search{tree_.path(), ""};
    installDir = tree_ / "new/";
    VerifyInstallDir(search);
    EXPECT_EQ(installDir, tree_ / "new/");

    installDir = tree_ / "old/";
    VerifyInstallDir(search);
    EXPECT_EQ(installDir, tree_ / "new/");

    ASSERT_TRUE(platform::DeleteFile(tree_ / "new/bonko"));
    installDir = tree_ / "old/";
    VerifyInstallDir(search);
    EXPECT_EQ(installDir, tree_ / "old/");  // found nowhere: stays as it was
}

TEST_F(Paths, PathsAreBuiltFromTheDirectories) {
    installDir = "/opt/game/";
    ASSERT_TRUE(QueryTempDir());
    EXPECT_EQ(tempDir, platform::PrivateTempDirectory());
    const std::string art = InstallPath("Art.dat");
    const std::string clip = TempPath("hi.ogg");
    EXPECT_EQ(art, "/opt/game/Art.dat");
    EXPECT_EQ(clip, tempDir + "hi.ogg");
}

}  // namespace
}  // namespace bonko
