// Files and directories over POSIX calls (existence tests, listings, file input and output, the
// executable's directory); shared by every backend on Linux.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string_view>

namespace bonko::platform {
namespace {

// Uses lstat, so a symbolic link is described as itself and never as what it leads to; the tests
// below inherit that. `st` is filled only when this returns true.
bool LStat(const std::string& path, struct stat& st) {
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// A link counts as an entry even when its target is gone.
bool EntryExists(const std::string& path) {
    struct stat st;
    return LStat(path, st);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return LStat(path, st) && S_ISREG(st.st_mode);
}

// A link to a directory gives false, so a caller that descends only into real directories stays
// inside the tree it started in.
bool IsRealDirectory(const std::string& path) {
    struct stat st;
    return LStat(path, st) && S_ISDIR(st.st_mode);
}

// Leans towards true: a path that cannot be examined counts as writable. Otherwise the owner must
// be this user or root, and group write is accepted only for the process's own effective group.
// Mode 0755 owned by root gives false, 0777 gives true, and so does 1777, as the sticky bit is not
// considered.
bool WritableByOthers(const std::string& path) {
    struct stat st;
    if (!LStat(path, st)) return true;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return true;
    if (st.st_mode & S_IWOTH) return true;
    return (st.st_mode & S_IWGRP) && st.st_gid != ::getegid();
}

// --- DirectoryListing -------------------------------------------------------------------------

bool DirectoryListing::Open(const std::string& directory) {
    // The earlier listing goes first, so after a failed Open Next returns false instead of
    // continuing the old directory.
    Close();
    if (directory.empty()) return false;
    // O_NOFOLLOW: the listing itself never enters a directory through a link.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns the descriptor and closedir releases it; on failure it is still
    // ours to close.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    dir_ = dir;
    path_ = directory;
    // Next appends bare entry names to this path, so it must end in a slash; "/" stays as it is.
    if (path_.back() != '/') path_ += '/';
    return true;
}

// False means the end of the directory or a failed readdir alike; the two are not told apart.
bool DirectoryListing::Next(DirectoryEntry& entry) {
    if (!dir_) return false;
    while (const dirent* d = ::readdir(static_cast<DIR*>(dir_))) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        entry.name = d->d_name;
        // Some file systems do not report a type in the entry, which then costs an lstat. Both
        // branches report a link as not a directory.
        if (d->d_type == DT_UNKNOWN)
            entry.isDirectory = IsRealDirectory(path_ + entry.name);
        else
            entry.isDirectory = d->d_type == DT_DIR;
        return true;
    }
    return false;
}

void DirectoryListing::Close() {
    if (dir_) ::closedir(static_cast<DIR*>(dir_));
    dir_ = nullptr;
}

// --- File ---------------------------------------------------------------------------------------

File& File::operator=(File&& other) noexcept {
    // Moving a File onto itself would otherwise close the descriptor it is meant to keep.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        // The source gives up the descriptor, so exactly one File closes it.
        other.fd_ = -1;
    }
    return *this;
}

bool File::OpenForReading(const std::string& path) {
    Close();
    if (path.empty()) return false;
    // O_NONBLOCK: opening a FIFO or device must not wait; regular files ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Examines the opened descriptor, not the path again, so the answer holds for the very file
    // that will be read. Links are followed here, unlike in IsRegularFile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

// Removes the old entry and makes a new file instead of truncating, so a process that has the old
// file open, or another hard link to it, keeps the old contents.
bool File::CreateForWriting(const std::string& path, bool readOnly) {
    Close();
    if (path.empty()) return false;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // The umask still applies: 0666 under umask 022 becomes 0644. A 0444 file can be written
    // through this descriptor, since permissions are checked when a file is opened.
    const mode_t mode = readOnly ? 0444 : 0666;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

namespace {
constexpr std::string_view kBesidePrefix = ".part-";
// 62 to the power of 10 is about 8.4e17, below 2^64, so one 64-bit number supplies all ten
// letters.
constexpr int kBesideLetters = 10;
}  // namespace

bool File::CreateBeside(const std::string& path, bool readOnly, std::string* name) {
    return CreateBeside(path, name, readOnly ? 0444 : 0666);
}

// The new file shares `path`'s directory so that a later rename onto `path` stays within one
// directory. The last part of `path` does not enter the name, and `*name` is set only on success.
bool File::CreateBeside(const std::string& path, std::string* name, uint32_t mode) {
    Close();
    if (path.empty() || !name) return false;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Without a slash rfind gives npos, and npos + 1 is 0, so the directory is empty and the file
    // lands in the working directory.
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    static std::atomic<uint64_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = 0;
        // Without entropy yet (early in a boot), names that differ per process and call will do.
        if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits))
            bits = (uint64_t(::getpid()) << 32 | uint64_t(::time(nullptr))) + ++counter * 0x9e3779b97f4a7c15u;
        std::string candidate = directory + std::string(kBesidePrefix);
        // Writes the number in base 62, lowest digit first: 63 gives 'b', 'b', then eight times
        // 'a'.
        for (int i = 0; i < kBesideLetters; ++i, bits /= 62)
            candidate += kLetters[bits % 62];
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              mode_t(mode & 07777));
        if (fd >= 0) {
            fd_ = fd;
            *name = std::move(candidate);
            return true;
        }
        // Only a name already taken is worth another try; a missing directory or a full disk would
        // fail the same way each time.
        if (errno != EEXIST) return false;
    }
    return false;
}

// Expects a bare entry name without directory: ".part-" plus ten letters or digits, 16 characters
// in all. It must stay in step with CreateBeside, because cleanup deletes files by this test.
bool File::IsBesideName(std::string_view name) {
    if (name.size() != kBesidePrefix.size() + kBesideLetters || !name.starts_with(kBesidePrefix))
        return false;
    for (char c : name.substr(kBesidePrefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Repeats short reads, so a count below `size` means the end of the file was reached. An error
// after some bytes still returns -1, with the position already moved.
int64_t File::Read(void* buffer, size_t size) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

// True only when every byte was accepted; after false, part of the buffer may already be in the
// file.
bool File::Write(const void* buffer, size_t size) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

int64_t File::Seek(int64_t offset, SeekFrom from) {
    if (fd_ < 0) return -1;
    const int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    return ::lseek(fd_, off_t(offset), whence);
}

int64_t File::Tell() const {
    return fd_ < 0 ? -1 : ::lseek(fd_, 0, SEEK_CUR);
}

// Asks the descriptor, so the read or write position stays where it was.
int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool File::SetTimes(int64_t accessTime, int64_t modificationTime) {
    if (fd_ < 0) return false;
    auto toSpec = [](int64_t ns) {
        timespec t;
        t.tv_sec = time_t(ns / 1000000000);
        t.tv_nsec = long(ns % 1000000000);
        // Division truncates towards zero, so times before 1970 leave a negative remainder, which
        // futimens refuses. For -1 ns, 0 s and -1 ns become -1 s and 999999999 ns.
        if (t.tv_nsec < 0) {
            t.tv_nsec += 1000000000;
            t.tv_sec -= 1;
        }
        return t;
    };
    const timespec times[2] = {toSpec(accessTime), toSpec(modificationTime)};
    return ::futimens(fd_, times) == 0;
}

bool File::Sync() {
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

// Closing a File that is not open succeeds. A writer should look at the result, since some file
// systems report a failed write only here.
bool File::Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    // Forgotten even after an error: Linux has released the number by then, and closing it again
    // could hit a file opened since.
    fd_ = -1;
    return ok;
}

// --- whole-file operations ----------------------------------------------------------------------

bool DeleteFile(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool SetReadOnly(const std::string& path, bool readOnly) {
    struct stat st;
    if (!LStat(path, st) || !S_ISREG(st.st_mode)) return false;
    // Keeps the other permission bits. Read-only takes write from everyone, while the way back
    // gives it to the owner alone: 0666 becomes 0444, then 0644.
    mode_t mode = st.st_mode & 07777;
    if (readOnly)
        mode &= mode_t(~0222);
    else
        mode |= 0200;
    return ::chmod(path.c_str(), mode) == 0;
}

bool MakeDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // A directory already there is success, but a link to one is not. Parents are not made.
    return errno == EEXIST && IsRealDirectory(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
    return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

// Makes a rename or a new entry in the directory durable, which syncing the file alone does not
// ensure. An empty name means the working directory, matching a path without a slash.
bool SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without saying so, so a completely filled buffer is treated as a
    // failure.
    if (n <= 0 || size_t(n) >= sizeof buffer) return {};
    std::string path(buffer, size_t(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

}  // namespace bonko::platform
