// The fcntl record lock over POSIX calls.
#include "platform/posix/record_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace bonko::platform {
namespace {

constexpr int kRetryMs = 10;

// nanosleep writes the remaining time back into `t`, so a signal does not lengthen the wait. `ms`
// must stay below 1000, as the nanoseconds may not reach a full second.
void SleepMs(int ms) {
    timespec t{0, long(ms) * 1000000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Start and length stay 0, which for fcntl means from the first byte to the end, however far the
// file grows.
flock WholeFile(short type) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

}  // namespace

bool RecordLock::Open(const std::string& path, Create create) {
    Close();
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (create != Create::No) flags |= O_CREAT;
    if (create == Create::Exclusive) flags |= O_EXCL;
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which could change errno itself.
        errno = EINVAL;
        return false;
    }
    fd_ = fd;
    return true;
}

bool RecordLock::Take(int waitMs) {
    busy_ = false;
    if (fd_ < 0) return false;
    if (held_) return true;
    flock lock = WholeFile(F_WRLCK);
    // Counts sleeps, not clock time. With `waitMs` 0 there is one try; with 25 there are four, at
    // 0, 10, 20 and 30 ms.
    for (int waited = 0;; waited += kRetryMs) {
        if (::fcntl(fd_, F_SETLK, &lock) == 0) return held_ = true;
        // POSIX lets a conflicting lock be reported with either code.
        busy_ = errno == EAGAIN || errno == EACCES;
        if ((!busy_ && errno != EINTR) || waited >= waitMs) return false;
        SleepMs(kRetryMs);
    }
}

// F_GETLK reports only locks that conflict with the caller's, so a lock this process holds itself
// also gives 0.
long RecordLock::Holder() const {
    flock holder = WholeFile(F_WRLCK);
    if (fd_ < 0 || ::fcntl(fd_, F_GETLK, &holder) != 0 || holder.l_type == F_UNLCK) return 0;
    return long(holder.l_pid);
}

std::string RecordLock::Contents(size_t size) const {
    std::string text(size, '\0');
    const ssize_t n = fd_ < 0 ? -1 : ::pread(fd_, text.data(), size, 0);
    text.resize(n > 0 ? size_t(n) : 0);
    return text;
}

bool RecordLock::SetContents(std::string_view text) {
    // Truncating first keeps a shorter text from leaving the old tail behind; it does not move the
    // position, hence the seek.
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void RecordLock::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    held_ = false;
    busy_ = false;
}

}  // namespace bonko::platform
