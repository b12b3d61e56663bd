// The single-instance lock and the raise requests over a Unix socket.
#include "platform/sdl/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace bonko::sdl {
namespace {

constexpr char kRaiseRequest[] = "raise\n";

// The name with only the characters a file name can always carry.
std::string FileStem(std::string_view name) {
    std::string stem = "bonko-";
    for (char c : name)
        stem += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return stem;
}

bool PrivateDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

void AskToRaise(const std::string& socketPath) {
    sockaddr_un address;
    if (!FillAddress(socketPath, address)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        (void)!::send(fd, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_NOSIGNAL);
    ::close(fd);
}

}  // namespace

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

bool SingleInstance::OtherIsRunning(std::string_view name) {
    Release();
    const std::string dir = Directory();
    if (dir.empty()) return false;
    const std::string stem = dir + FileStem(name);
    const int lock = ::open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return false;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(lock);
        if (held) AskToRaise(stem + ".sock");
        return held;
    }
    lock_ = lock;

    // We hold the lock, so a socket file left there belongs to a run that is gone.
    socketPath_ = stem + ".sock";
    sockaddr_un address;
    if (!FillAddress(socketPath_, address)) return false;
    ::unlink(socketPath_.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) return false;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0) {
        ::close(listener);
        return false;
    }
    listener_ = listener;
    return false;
}

bool SingleInstance::TakeRaiseRequests() {
    if (listener_ < 0) return false;
    bool raise = false;
    // A bounded number per look, so that a flood of connections cannot hold up the game.
    for (int i = 0; i < 16; ++i) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        // Any connection is a request; what it says, if it said it yet, is read and not needed.
        char buffer[16];
        (void)!::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        ::close(client);
        raise = true;
    }
    return raise;
}

void SingleInstance::Release() {
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(socketPath_.c_str());
        listener_ = -1;
    }
    if (lock_ >= 0) {
        ::close(lock_);
        lock_ = -1;
    }
}

}  // namespace bonko::sdl
