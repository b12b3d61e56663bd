// Files and directories of the POSIX platform layer: listings, replacing creation, attributes,
// times, and the private temporary directory.
#include "platform/files.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "tests/support/scratch.h"

namespace bonko::platform {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// Asks lstat, so a symbolic link reports its own mode and not its target's. A path that cannot be
// read leaves the zeroed struct and gives 0, which also passes a test for no write bits; callers
// establish separately that the file exists.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

TEST(Files, ListingHasEveryEntryOnceWithRealDirectoriesMarked) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.txt", "a"));
    ASSERT_TRUE(MakeDirectory(dir / "sub"));
    // The targets are relative, so they resolve from the directory holding the links: "sub" means
    // the `sub` made just above. A listing that followed links would mark `linkdir` as a
    // directory.
    ASSERT_EQ(::symlink("sub", (dir / "linkdir").c_str()), 0);
    ASSERT_EQ(::symlink("a.txt", (dir / "linkfile").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);

    DirectoryListing listing;
    ASSERT_TRUE(listing.Open(dir.path()));
    // Emplacing into a map reports a repeated name through `.second`; plain assignment would hide
    // the duplicate.
    std::map<std::string, bool> seen;
    DirectoryEntry entry;
    while (listing.Next(entry))
        EXPECT_TRUE(seen.emplace(entry.name, entry.isDirectory).second) << entry.name;
    // The comparison is exact, so "." and ".." must not be listed either.
    const std::map<std::string, bool> expected{
        {"a.txt", false}, {"sub", true}, {"linkdir", false}, {"linkfile", false}, {"dangling", false}};
    EXPECT_EQ(seen, expected);
    // The end is lasting: asking again after the last entry still gives false.
    EXPECT_FALSE(listing.Next(entry));

    EXPECT_FALSE(listing.Open(dir / "linkdir"));  // a listing never goes through a link
    EXPECT_FALSE(listing.Open(dir / "missing"));
    // The link's target does not exist, so this holds only if the question is about the entry
    // itself.
    EXPECT_TRUE(EntryExists(dir / "dangling"));
    EXPECT_FALSE(IsRegularFile(dir / "linkfile"));
    EXPECT_FALSE(IsRealDirectory(dir / "linkdir"));
}

TEST(Files, CreateReplacesTheEntryAndNeverWritesThroughALink) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / "victim", "precious"));
    // Two ways to reach the same data: `out` is a symbolic link to the victim and `hard` a second
    // name for its inode. Opening either one with truncation would wipe "precious".
    ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "out").c_str()), 0);
    ASSERT_EQ(::link((dir / "victim").c_str(), (dir / "hard").c_str()), 0);

    for (const char* name : {"out", "hard"}) {
        File file;
        ASSERT_TRUE(file.CreateForWriting(dir / name)) << name;
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Close());
        // A link is not a regular file here, so this shows that `out` itself was replaced.
        EXPECT_TRUE(IsRegularFile(dir / name));
        EXPECT_EQ(ReadFile(dir / name), "new");
    }
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");

    ASSERT_TRUE(MakeDirectory(dir / "adir"));
    File file;
    // Replacing stops at directories, and a missing parent is not created.
    EXPECT_FALSE(file.CreateForWriting(dir / "adir"));
    EXPECT_FALSE(file.CreateForWriting(dir / "nodir/x"));
}

TEST(Files, CreateBesideMakesFreshFilesInTheTargetsDirectory) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / "target", "old"));
    File a, b;
    std::string first, second;
    ASSERT_TRUE(a.CreateBeside(dir / "target", false, &first));
    ASSERT_TRUE(b.CreateBeside(dir / "target", true, &second));
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.rfind(dir / ".", 0), 0u) << name;  // hidden, in the same directory
        // The search starts just past the directory's own path, so a slash found there would mean
        // a subdirectory.
        EXPECT_EQ(name.find('/', dir.path().size()), std::string::npos) << name;
        EXPECT_TRUE(IsRegularFile(name)) << name;
    }
    EXPECT_TRUE(b.Write("new", 3));  // the handle writes although the file is read-only
    // 0222 is the write bit of owner, group and others together.
    EXPECT_EQ(ModeOf(second) & 0222, 0u);
    ASSERT_TRUE(b.Close());
    // Renaming needs write permission on the directory, not on the file, so a read-only file can
    // still take the target's place.
    ASSERT_TRUE(RenameFile(second, dir / "target"));
    EXPECT_EQ(ReadFile(dir / "target"), "new");

    File c;
    // A failed call must leave the caller's string as it was, hence a value that can be recognised
    // afterwards.
    std::string name = "untouched";
    EXPECT_FALSE(c.CreateBeside(dir / "nodir/target", false, &name));
    EXPECT_EQ(name, "untouched");
    EXPECT_FALSE(c.IsOpen());
}

TEST(Files, ReadOnlyCreationAttributesAndTimes) {
    ScratchDir dir;
    File file;
    ASSERT_TRUE(file.CreateForWriting(dir / "ro", true));
    EXPECT_TRUE(file.Write("data", 4));  // the handle writes although the file is read-only
    // Nanoseconds since 1970: 1000000000 seconds and 123 ns, which come back below as tv_sec and
    // tv_nsec. The cast comes before the multiplication because the product, 10^18, fits 64 bits
    // but not an int.
    const int64_t stamp = int64_t(1000000000) * 1000000000 + 123;
    // Set after the write, since writing would move the modification time on again.
    EXPECT_TRUE(file.SetTimes(stamp, stamp));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ModeOf(dir / "ro") & 0222, 0u);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123);

    EXPECT_TRUE(SetReadOnly(dir / "ro", false));
    // Only the owner's write bit has to come back; the bits of group and others are left open.
    EXPECT_NE(ModeOf(dir / "ro") & 0200, 0u);
    EXPECT_TRUE(SetReadOnly(dir / "ro", true));
    EXPECT_EQ(ModeOf(dir / "ro") & 0222, 0u);
    EXPECT_FALSE(SetReadOnly(dir / "missing", true));

    // The file is read-only at this point: deleting depends on the directory's permissions, not
    // the file's.
    EXPECT_TRUE(DeleteFile(dir / "ro"));
    EXPECT_FALSE(EntryExists(dir / "ro"));
    EXPECT_FALSE(DeleteFile(dir / "ro"));
}

TEST(Files, ReadSeekAndSize) {
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / "f", "0123456789"));
    File file;
    EXPECT_FALSE(file.OpenForReading(dir / "missing"));
    // POSIX lets a directory be opened for reading, so the refusal needs a check of its own.
    EXPECT_FALSE(file.OpenForReading(dir.path()));  // a directory is no file
    ASSERT_TRUE(file.OpenForReading(dir / "f"));
    EXPECT_EQ(file.Size(), 10);
    // Seek returns the new position from the start: 10 - 3 = 7. Three bytes remain, so the read of
    // 8 below is short and returns 3.
    EXPECT_EQ(file.Seek(-3, SeekFrom::End), 7);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.Seek(2, SeekFrom::Start), 2);
    EXPECT_EQ(file.Seek(1, SeekFrom::Current), 3);
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_FALSE(file.Write("x", 1));
}

TEST(Files, MakeDirectoryAcceptsOnlyRealDirectories) {
    ScratchDir dir;
    EXPECT_TRUE(MakeDirectory(dir / "d"));
    EXPECT_TRUE(MakeDirectory(dir / "d"));
    ASSERT_EQ(::symlink("d", (dir / "l").c_str()), 0);
    // The link leads to a real directory, so a check that followed links would accept it.
    EXPECT_FALSE(MakeDirectory(dir / "l"));
    ASSERT_TRUE(WriteFile(dir / "f", ""));
    EXPECT_FALSE(MakeDirectory(dir / "f"));
}

TEST(Files, ExecutableDirectoryHoldsThisProgram) {
    const std::string directory = ExecutableDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '/');
    // The trailing slash lets a file name be appended directly. The short name comes from argv[0],
    // so the test has to be started under its file's own name.
    EXPECT_TRUE(IsRegularFile(directory + program_invocation_short_name));
}

// Runs PrivateTempDirectory in a child with TMPDIR = `tmpdir`; the child leaves a file in it and
// exits normally. Returns the directory the child reported, and in `err` what it wrote to stderr.
std::string TempDirectoryOfChild(const char* tmpdir, std::string* err = nullptr) {
    int pipes[2], errors[2];
    if (::pipe(pipes) != 0) return {};
    if (::pipe(errors) != 0) return {};
    // Each TMPDIR gets its own process, because a process keeps one private directory and its
    // removal can only be observed after exit.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipes[0]);
        ::close(errors[0]);
        ::dup2(errors[1], 2);
        ::setenv("TMPDIR", tmpdir, 1);
        const std::string& directory = PrivateTempDirectory();
        File file;
        // The file makes the directory non-empty, so removal at exit has to clear its contents
        // too.
        const bool made =
            !directory.empty() && file.CreateForWriting(directory + "clip.ogg") && file.Write("x", 1);
        file.Close();
        const std::string report = made ? directory : "";
        if (::write(pipes[1], report.data(), report.size()) < 0) std::_Exit(3);
        // std::exit runs the exit handlers and static destructors; _Exit would skip them and leave
        // the directory behind.
        std::exit(0);
    }
    ::close(pipes[1]);
    ::close(errors[1]);
    // Reading ends when no write end is open any more, which is why the parent closed its own
    // copies first.
    std::string reported;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipes[0], buffer, sizeof buffer)) > 0)
        reported.append(buffer, size_t(n));
    ::close(pipes[0]);
    std::string written;
    while ((n = ::read(errors[0], buffer, sizeof buffer)) > 0)
        written.append(buffer, size_t(n));
    ::close(errors[0]);
    if (err) *err = written;
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashed or failed counts as having reported nothing.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? reported : "";
}

TEST(Files, PrivateTempDirectoryIsMadeForTheProcessAndRemovedAtExit) {
    ScratchDir base;
    const std::string reported = TempDirectoryOfChild(base.path().c_str());
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.rfind(base.path(), 0), 0u) << reported;
    EXPECT_EQ(reported.back(), '/');
    // The child has been waited for, so its removal at exit is already over.
    EXPECT_FALSE(EntryExists(reported));

    // A relative TMPDIR is not trusted: the directory goes to /tmp.
    const std::string fallback = TempDirectoryOfChild("relative/dir");
    EXPECT_EQ(fallback.rfind("/tmp/", 0), 0u) << fallback;
    EXPECT_FALSE(EntryExists(fallback));

    // A TMPDIR that cannot hold the directory gives way to /tmp, and says so.
    ASSERT_TRUE(WriteFile(base / "file", ""));
    std::vector<std::string> unusable = {base / "missing", base / "file"};
    if (::geteuid() != 0) {  // the superuser writes anywhere
        ASSERT_TRUE(MakeDirectory(base / "readonly"));
        ASSERT_EQ(::chmod((base / "readonly").c_str(), 0555), 0);
        unusable.push_back(base / "readonly");
    }
    for (const std::string& tmpdir : unusable) {
        std::string err;
        const std::string taken = TempDirectoryOfChild(tmpdir.c_str(), &err);
        EXPECT_EQ(taken.rfind("/tmp/bonko-", 0), 0u) << tmpdir << ": " << taken;
        // The reason in the parentheses differs between the cases, so only the text around it is
        // compared.
        EXPECT_NE(err.find("BONKO: the temporary directory TMPDIR=" + tmpdir + " cannot be used ("),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("); using /tmp.\n"), std::string::npos) << err;
    }
    std::string quiet;
    TempDirectoryOfChild(base.path().c_str(), &quiet);
    EXPECT_EQ(quiet, "");

    const std::string& mine = PrivateTempDirectory();
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(&mine, &PrivateTempDirectory());
    // 07777 drops the file type and keeps the permission and special bits: access for the owner
    // alone.
    EXPECT_EQ(ModeOf(mine) & 07777, 0700u);
    EXPECT_TRUE(IsRealDirectory(mine));
}

// A full TMPDIR: the directory cannot be made in it, or it can but nothing can be written there.
// The failures are injected through strace into the probe's first mkdir or first write.
TEST(Files, AFullTmpdirGivesWayToTmpAndSaysSo) {
    if (test::Run("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace cannot trace here";
    // The output goes to a second directory, because `base` must be found empty at the end.
    ScratchDir base, out;
    // With `mkdir` the directory is never made; with `write` it exists already and has to be
    // removed again. `when=1` fails only the first such call, so the second attempt in /tmp
    // succeeds.
    for (const char* call : {"mkdir", "write"}) {
        // LeakSanitizer cannot run under a tracer.
        const std::string command = "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 TMPDIR=" + base.path() +
                                    " strace -qq -o /dev/null -e inject=" + call + ":error=ENOSPC:when=1 " +
                                    BONKO_TEMP_DIR_PROBE + " exit >" + (out / "out") + " 2>" + (out / "err");
        ASSERT_EQ(test::Run(command), 0) << call;
        const std::string printed = ReadFile(out / "out");
        EXPECT_EQ(printed.rfind("0 /tmp/bonko-", 0), 0u) << call << ": " << printed;
        EXPECT_EQ(ReadFile(out / "err"), "BONKO: the temporary directory TMPDIR=" + base.path() +
                                             " cannot be used (No space left on device); using /tmp.\n")
            << call;
    }
    DirectoryListing listing;
    ASSERT_TRUE(listing.Open(base.path()));
    DirectoryEntry entry;
    EXPECT_FALSE(listing.Next(entry)) << "a directory left in the full TMPDIR: " << entry.name;
}

// A fresh process that makes its private directory in TMPDIR=`tmpdir` and then waits to be
// killed; with `forks`, it first forks a child that outlives it (as a message box's helper would).
struct Holder {
    pid_t pid = -1;
    pid_t child = -1;
    std::string directory;
};
// Returns once the probe has printed its line, so the directory exists by then. If anything fails,
// `directory` stays empty.
Holder StartHolder(const std::string& tmpdir, bool forks) {
    Holder holder;
    int pipes[2];
    if (::pipe(pipes) != 0) return holder;
    holder.pid = ::fork();
    if (holder.pid == 0) {
        ::dup2(pipes[1], 1);
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        ::execl(BONKO_TEMP_DIR_PROBE, BONKO_TEMP_DIR_PROBE, forks ? "fork-hold" : "hold", nullptr);
        // Reached only when exec fails; the pipe then closes without a line and the parent sees no
        // report.
        std::_Exit(127);
    }
    ::close(pipes[1]);
    std::string report;
    char c;
    // Stops at the newline rather than at end of file: the probe lives on with its end open, so
    // waiting for the end would hang.
    while (::read(pipes[0], &c, 1) == 1 && c != '\n')
        report += c;
    ::close(pipes[0]);
    if (report.find(' ') == std::string::npos) return holder;
    // The line is a number, a space and the directory: "4321 /x/bonko-ab/" gives child 4321 and
    // "/x/bonko-ab/". stol stops at the space.
    holder.child = pid_t(std::stol(report));
    holder.directory = report.substr(report.find(' ') + 1);
    return holder;
}

void Kill(pid_t pid, bool ours = true) {
    // kill() takes 0 and -1 as whole groups of processes, so a holder that never started must not
    // get that far.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    // Waiting makes sure the process is gone on return. A grandchild is not ours to wait for, so
    // `ours` is false for it.
    if (ours) ::waitpid(pid, nullptr, 0);
}

// Killed games leave their private directories; the next start removes those whose process is
// gone, also when a child the dead game forked still runs, and leaves the living ones and any it
// cannot judge.
TEST(Files, AStartRemovesThePrivateDirectoriesOfKilledProcesses) {
    ScratchDir base;
    // All three start before the first kill, since each start also clears the directories of dead
    // processes.
    const Holder dead = StartHolder(base.path(), false);
    const Holder orphaned = StartHolder(base.path(), true);
    const Holder alive = StartHolder(base.path(), false);
    for (const Holder* h : {&dead, &orphaned, &alive})
        ASSERT_TRUE(IsRealDirectory(h->directory)) << h->directory;
    Kill(dead.pid);
    Kill(orphaned.pid);
    // SIGKILL runs no exit handlers, so the directory is still there for the next start to find.
    ASSERT_TRUE(IsRealDirectory(dead.directory));
    ASSERT_TRUE(MakeDirectory(base / "bonko-n0lock"));  // no owner file: whose it is, nothing tells
    ASSERT_TRUE(WriteFile(base / "bonko-n0lock/clip.ogg", "x"));
    // A plain file with the directories' prefix: the name alone must not get it deleted.
    ASSERT_TRUE(WriteFile(base / "bonko-afile", "x"));

    Holder next = StartHolder(base.path(), false);  // the next start
    EXPECT_TRUE(IsRealDirectory(next.directory));
    Kill(next.pid);
    EXPECT_FALSE(EntryExists(dead.directory));
    EXPECT_FALSE(EntryExists(orphaned.directory));
    EXPECT_TRUE(IsRegularFile(alive.directory + kPrivateDirectoryLockFile));
    EXPECT_TRUE(IsRegularFile(base / "bonko-n0lock/clip.ogg"));
    EXPECT_TRUE(IsRegularFile(base / "bonko-afile"));
    // Killed only now, because it had to be running while the next start judged its dead parent's
    // directory.
    Kill(orphaned.child, false);
    Kill(alive.pid);
}

}  // namespace
}  // namespace bonko::platform
