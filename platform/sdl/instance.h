// One running game per user: a lock file decides who is first, a Unix socket beside it carries a
// second start's request to come to the front. Plain POSIX; no SDL.
#pragma once

#include <string>
#include <string_view>

namespace bonko::sdl {

class SingleInstance {
  public:
    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance() { Release(); }

    // True when another process holds the lock for `name`: it has been asked to come to the front
    // and this one must create nothing. False when this process is the first; it then holds the
    // lock until Release or exit (a crash lets go of it as well) and listens for requests. A
    // place that cannot be used at all makes this process the first, alone.
    bool OtherIsRunning(std::string_view name);

    // Takes the requests that arrived since the last call, without waiting; true when at least
    // one asked this process to come to the front.
    bool TakeRaiseRequests();

    void Release();

    // The directory of the lock and the socket: $XDG_RUNTIME_DIR, or a private one under /tmp.
    static std::string Directory();

  private:
    int lock_ = -1;
    int listener_ = -1;
    std::string socketPath_;
};

}  // namespace bonko::sdl
