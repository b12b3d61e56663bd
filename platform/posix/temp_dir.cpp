// The private temporary directory: made once per process, locked while the process lives, removed
// at exit, and the directories of killed processes swept away.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "platform/posix/record_lock.h"

namespace bonko::platform {
namespace {

// The file in each private directory that its process keeps locked while it lives: an fcntl
// record lock, which the kernel lets go when the process ends however it ends, and which a forked
// child never holds (so an orphaned child does not keep a dead game's directory alive).
constexpr const char* kOwnerFile = kPrivateDirectoryLockFile;
constexpr char kPrefix[] = "bonko-";

std::string& TempDirectoryStorage() {
    static std::string directory;
    return directory;
}
pid_t tempDirectoryOwner = 0;
// Open for the life of the process: closing it would let the lock go.
RecordLock ownerLock;

int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
    ::remove(path);
    return 0;
}

void RemoveTree(const std::string& directory) {
    ::nftw(directory.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

void RemoveTempDirectory() {
    const std::string& directory = TempDirectoryStorage();
    // Only the process that made the directory removes it; a forked child leaves it alone.
    if (directory.empty() || ::getpid() != tempDirectoryOwner) return;
    RemoveTree(directory);
}

// Makes a private directory in `base` (ending with '/') and takes its owner lock; false, with the
// reason in `why`, when `base` cannot hold one (missing, not a directory, read-only, full).
bool MakePrivateDirectory(const std::string& base, std::string& made, RecordLock& lock, std::string& why) {
    std::string pattern = base + kPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        why = std::strerror(errno);
        return false;
    }
    // Where the lock is only acted out, no owner file: a sweep of a shared /tmp by a native start
    // leaves a directory without one alone, where it would take an acted lock for a dead owner's.
    if (!kRecordLocksExclude) {
        made = pattern + '/';
        return true;
    }
    // The process id, for whoever looks; writing it also finds a disk that is full.
    const std::string id = std::to_string(::getpid()) + '\n';
    if (!lock.Open(pattern + '/' + kOwnerFile, RecordLock::Create::Exclusive) || !lock.SetContents(id) ||
        !lock.Take()) {
        why = std::strerror(errno);
        lock.Close();
        RemoveTree(pattern);
        return false;
    }
    made = pattern + '/';
    return true;
}

// True for a name mkdtemp gives our directories.
bool IsPrivateName(std::string_view name) {
    const std::string_view prefix = kPrefix;
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes from `base` the private directories of our user whose process is gone: their owner file
// is there and no one holds its lock. One without an owner file is left alone, since nothing tells
// whether its process lives (one of an older build, or one killed in its first microseconds).
void RemoveDeadPrivateDirectories(const std::string& base, const std::string& own) {
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* d = ::readdir(dir)) {
        if (!IsPrivateName(d->d_name) || base + d->d_name + '/' == own) continue;
        struct stat st;
        if (::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const std::string directory = base + d->d_name;
        RecordLock owner;
        // Held while the tree goes, so that a second start sweeping at once waits its turn.
        if (owner.Open(directory + '/' + kOwnerFile, RecordLock::Create::No) && owner.Take())
            RemoveTree(directory);
    }
    ::closedir(dir);
}

}  // namespace

const std::string& PrivateTempDirectory() {
    std::string& directory = TempDirectoryStorage();
    if (!directory.empty()) return directory;
    const char* variable = std::getenv("TMPDIR");
    std::string base = variable && variable[0] == '/' ? variable : "/tmp";
    if (base.back() != '/') base += '/';
    std::string why;
    // Without a temporary directory every sound effect would be silent, and nothing would say why.
    if (!MakePrivateDirectory(base, directory, ownerLock, why) && base != "/tmp/") {
        std::fprintf(stderr, "BONKO: the temporary directory TMPDIR=%s cannot be used (%s); using /tmp.\n",
                     variable, why.c_str());
        base = "/tmp/";
        MakePrivateDirectory(base, directory, ownerLock, why);
    }
    if (directory.empty()) {
        std::fprintf(stderr, "BONKO: no private temporary directory could be made in /tmp (%s).\n",
                     why.c_str());
        return directory;
    }
    tempDirectoryOwner = ::getpid();
    std::atexit(RemoveTempDirectory);
    // Where a taken lock proves nothing, every live directory would look dead: none is swept.
    if (kRecordLocksExclude) RemoveDeadPrivateDirectories(base, directory);
    return directory;
}

}  // namespace bonko::platform
