// The single-instance lock beside the settings, and the raise requests over a Unix socket.
#include "platform/sdl/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/settings_store.h"

namespace bonko::sdl {
namespace {

constexpr char kRaise[] = "raise";
constexpr char kRaised[] = "raised\n";
constexpr char kElsewhere[] = "elsewhere ";
// How long a second start waits for the first's answer: the first looks every 100 ms at most
// while it runs; one that is stopped, or held in a message box, does not look at all.
constexpr int kAnswerMs = 2000;
// How long the first waits, over all the requests of one look, for their text to arrive.
constexpr int kRequestBudgetMs = 50;
// How long a second start waits for a first that has just taken the lock to say where it listens.
constexpr int kSocketNamedRetries = 20;
constexpr int kSocketNamedStepMs = 25;
constexpr size_t kLockFileBytes = 512;

// The name with only the characters a file name can always carry.
std::string FileStem(std::string_view name) {
    std::string stem = "bonko-";
    for (char c : name)
        stem += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return stem;
}

// FNV-1a: a short, stable name for a data directory among the sockets of one runtime directory.
std::string Hex64(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

bool PrivateDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

// Makes the missing folders of `directory` (ending with '/'); what exists, through links or not,
// is left as it is. The settings store makes the same chain when it first writes.
void MakeFolders(const std::string& directory) {
    for (size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash = directory.find('/', slash + 1))
        (void)::mkdir(directory.substr(0, slash).c_str(), 0777);
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path[0] != '/' || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int64_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool WaitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r == 1;
}

// Up to `size` bytes of what `fd` has now, without waiting; empty on none.
std::string ReadSome(int fd, size_t size) {
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, std::min(size, sizeof buffer), MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// The socket the holder of `lock` named in the file (its second line); empty before it wrote it.
std::string SocketNamedIn(const platform::RecordLock& lock) {
    const std::string text = lock.Contents(kLockFileBytes - 1);
    const size_t first = text.find('\n');
    if (first == std::string::npos) return {};
    const size_t second = text.find('\n', first + 1);
    if (second == std::string::npos) return {};
    return text.substr(first + 1, second - first - 1);
}

// Asks the holder (process `pid`) to come to the front, and says on stderr when it cannot. True
// when it answered that it runs on another display.
bool AskToRaise(const std::string& socketPath, long pid) {
    const std::string display = SingleInstance::DisplayName();
    sockaddr_un address;
    const int fd = FillAddress(socketPath, address) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    std::string answer;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = std::string(kRaise) + ' ' + display + '\n';
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()) &&
            WaitReadable(fd, kAnswerMs))
            answer = ReadSome(fd, 128);
    }
    if (fd >= 0) ::close(fd);
    if (answer == kRaised) return false;
    if (answer.rfind(kElsewhere, 0) == 0 && answer.back() == '\n') {
        const std::string there = answer.substr(sizeof kElsewhere - 1, answer.size() - sizeof kElsewhere);
        std::fprintf(stderr,
                     "BONKO: the game already runs (process %ld) on display %s, not on %s; this start ends\n",
                     pid, there.c_str(), display.empty() ? "none" : display.c_str());
        return true;
    }
    std::fprintf(stderr,
                 "BONKO: the game already runs (process %ld) but does not answer (it may be stopped, or "
                 "showing a message box); this start ends\n",
                 pid);
    return false;
}

}  // namespace

std::string SingleInstance::LockDirectory() {
    const std::string settings = platform::SettingsFilePath();
    const size_t slash = settings.rfind('/');
    return slash == std::string::npos ? std::string() : settings.substr(0, slash + 1);
}

std::string SingleInstance::Directory() {
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && PrivateDirectory(runtime)) {
        std::string dir = runtime;
        if (dir.back() != '/') dir += '/';
        return dir;
    }
    // Without a runtime directory: one of our own under /tmp, refused when someone else made it.
    const std::string dir = "/tmp/bonko-runtime-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return PrivateDirectory(dir) ? dir + '/' : std::string();
}

std::string SingleInstance::DisplayName() {
    const char* x = ::getenv("DISPLAY");
    if (x && x[0]) {
        // ":1" and ":1.0" are the same display; the screen number does not matter here.
        std::string name = x;
        const size_t colon = name.rfind(':'), dot = name.rfind('.');
        if (colon != std::string::npos && dot != std::string::npos && dot > colon) name.resize(dot);
        return name;
    }
    const char* wayland = ::getenv("WAYLAND_DISPLAY");
    return wayland && wayland[0] ? std::string("wayland:") + wayland : std::string();
}

bool SingleInstance::OtherIsRunning(std::string_view name) {
    Release();
    const std::string dir = LockDirectory();
    if (dir.empty()) return false;
    MakeFolders(dir);
    const std::string path = dir + FileStem(name) + ".lock";
    if (!lock_.Open(path, platform::RecordLock::Create::IfMissing)) {
        std::fprintf(stderr,
                     "BONKO: the lock file %s cannot be opened (%s); a second copy of the game would not be "
                     "noticed, and two could run at once.\n",
                     path.c_str(), std::strerror(errno));
        return false;
    }
    if (!lock_.Take()) {
        const bool held = lock_.busy();
        long pid = 0;
        std::string socketPath;
        if (held) {
            pid = lock_.Holder();
            for (int i = 0; i < kSocketNamedRetries && (socketPath = SocketNamedIn(lock_)).empty(); ++i)
                ::usleep(kSocketNamedStepMs * 1000);
        }
        lock_.Close();  // this process holds no lock on it, so closing lets go of nothing
        if (held) elsewhere_ = AskToRaise(socketPath, pid);
        return held;
    }
    // The socket is named for the data directory: two games with other settings may share a
    // runtime directory. We hold the lock, so a socket file left there belongs to a run that is gone.
    const std::string runtime = Directory();
    std::string record = std::to_string(::getpid()) + '\n';
    sockaddr_un address;
    if (!runtime.empty() && FillAddress(runtime + FileStem(name) + '-' + Hex64(dir) + ".sock", address)) {
        socketPath_ = address.sun_path;
        ::unlink(socketPath_.c_str());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener >= 0 &&
            ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener, 8) == 0) {
            listener_ = listener;
            record += socketPath_ + '\n';
        } else if (listener >= 0) {
            ::close(listener);
        }
    }
    lock_.SetContents(record);
    return false;
}

bool SingleInstance::TakeRaiseRequests() {
    if (listener_ < 0) return false;
    bool raise = false;
    int budget = kRequestBudgetMs;
    // A bounded number per look, so that a flood of connections cannot hold up the game.
    for (int i = 0; i < 16; ++i) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        // The request is sent with the connection, so it is nearly always there already.
        std::string request = ReadSome(client, 128);
        if (request.empty() && budget > 0) {
            const int64_t before = NowMs();
            if (WaitReadable(client, budget)) request = ReadSome(client, 128);
            budget -= int(NowMs() - before);
        }
        // "raise DISPLAY": the display the second start is on; an older "raise" names none.
        std::string theirs;
        if (request.rfind(kRaise, 0) == 0 && request.size() > sizeof kRaise &&
            request[sizeof kRaise - 1] == ' ') {
            theirs = request.substr(sizeof kRaise);
            while (!theirs.empty() && (theirs.back() == '\n' || theirs.back() == '\r'))
                theirs.pop_back();
        }
        const std::string ours = DisplayName();
        const bool here = theirs.empty() || theirs == ours;
        const std::string answer =
            here ? std::string(kRaised) : kElsewhere + (ours.empty() ? "none" : ours) + '\n';
        (void)!::send(client, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(client);
        raise |= here;
    }
    return raise;
}

void SingleInstance::Release() {
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(socketPath_.c_str());
        listener_ = -1;
    }
    if (lock_.IsOpen()) {
        // Emptied first, so that a start which finds the file meanwhile names no socket of ours.
        lock_.SetContents({});
        lock_.Close();
    }
    socketPath_.clear();
    elsewhere_ = false;
}

}  // namespace bonko::sdl
