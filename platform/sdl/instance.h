// One running game per data directory: a record lock on a file beside the settings decides who is
// first, a Unix socket (named in that file) carries a second start's request to come to the front
// and the first's answer. Plain POSIX; no SDL.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/record_lock.h"

namespace bonko::sdl {

class SingleInstance {
  public:
    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance() { Release(); }

    // True when another process holds the lock for `name`: it has been asked to come to the front
    // and this one must create nothing (a line on stderr says so when the other did not answer,
    // or runs on another display). False when this process is the first; it then holds the lock
    // until Release or exit (a crash lets go of it as well) and listens for requests. A place
    // that cannot be used at all makes this process the first, alone.
    //
    // The lock is a record lock, which belongs to this process only: a child it forks (such as
    // the one SDL shows a message box from) never holds it, and it outlives no one. Closing any
    // descriptor of the lock file in this process lets go of it, so nothing else here opens it.
    bool OtherIsRunning(std::string_view name);

    // Takes the requests that arrived since the last call and answers them, without waiting
    // beyond a moment for a request's text; true when at least one asked this process, on this
    // display, to come to the front.
    bool TakeRaiseRequests();

    void Release();

    // After OtherIsRunning answered true: the other runs on another display, and was not raised.
    bool elsewhere() const { return elsewhere_; }

    // The directory of the lock: the one the settings file lives in, so that two starts sharing
    // the settings are one game whatever their runtime directories. Empty when none is known.
    static std::string LockDirectory();
    // The directory of the socket: $XDG_RUNTIME_DIR, or a private one under /tmp.
    static std::string Directory();
    // Where this process shows itself, as the two sides of a request compare it.
    static std::string DisplayName();

  private:
    platform::RecordLock lock_;
    int listener_ = -1;
    std::string socketPath_;
    bool elsewhere_ = false;
};

}  // namespace bonko::sdl
