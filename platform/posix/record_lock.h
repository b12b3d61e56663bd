// The one fcntl record lock of the POSIX backends: a write lock on a whole file, kept by the
// settings store's rewrites, a private temporary directory's owner and the single running game.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bonko::platform {

// False where the C library only acts out record locks (emscripten's fcntl answers every request
// with success): a lock there keeps no other process out, and one another process holds is not
// seen. In a page the file system is the page's own memory, so nothing else could share it; under
// Node.js it is the machine's.
#ifdef __EMSCRIPTEN__
inline constexpr bool kRecordLocksExclude = false;
#else
inline constexpr bool kRecordLocksExclude = true;
#endif

// A record lock belongs to its process alone: the kernel lets it go when the process ends, however
// it ends, and a forked child never holds it. Closing any descriptor of the file in the process lets
// go of it too, so whoever keeps one opens the file only through its RecordLock.
class RecordLock {
  public:
    enum class Create {
        No,         // the file must exist
        IfMissing,  // made (mode 0600) when missing
        Exclusive,  // made (mode 0600); fails when something is there
    };

    RecordLock() = default;
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    ~RecordLock() { Close(); }

    // Opens `path` for reading and writing, never through a link and never waiting on a FIFO.
    // False, with errno set, when it cannot be opened or is not a regular file.
    bool Open(const std::string& path, Create create);
    // Takes the lock, trying again every 10 ms for up to `waitMs` while another process holds it.
    // False when it is not held: then busy() tells whether another process has it.
    bool Take(int waitMs = 0);
    // The process that holds the lock; 0 when none does or it cannot be told.
    long Holder() const;
    // Up to `size` bytes from the start of the file; empty on none.
    std::string Contents(size_t size) const;
    // Replaces what the file holds with `text`; false on an error.
    bool SetContents(std::string_view text);
    // Closes the file, which lets the lock go.
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    bool held() const { return held_; }
    bool busy() const { return busy_; }

  private:
    int fd_ = -1;
    bool held_ = false;
    bool busy_ = false;
};

}  // namespace bonko::platform
