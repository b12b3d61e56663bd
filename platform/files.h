// Files and directories as the game uses them: existence tests, listings, plain file I/O, the
// private temporary directory and the running executable's directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bonko::platform {

// Paths are UTF-8 byte strings with '/' separators; a directory given to a function that forms
// names below it ends with '/'.

// True when `path` names an entry of any kind; a symbolic link counts as itself (not followed).
bool EntryExists(const std::string& path);
// True when `path` is a regular file (a symbolic link is not followed, so it is not one).
bool IsRegularFile(const std::string& path);
// True when `path` is a directory itself, not a symbolic link to one.
bool IsRealDirectory(const std::string& path);

// True when a user other than this one and the superuser may change what the directory (or file)
// `path` holds: it is owned by another user, or writable by all, or by a group other than ours
// (a sticky /tmp counts: anyone may add to it). A link is judged as itself; a path that cannot be
// looked at counts as writable.
bool WritableByOthers(const std::string& path);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;  // a real directory; a symbolic link to one is not
};

// Lists one directory in the order the file system keeps its entries, never "." or "..".
class DirectoryListing {
  public:
    DirectoryListing() = default;
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;
    ~DirectoryListing() { Close(); }

    bool Open(const std::string& directory);
    // The next entry; false at the end of the listing or when nothing is open.
    bool Next(DirectoryEntry& entry);
    void Close();

  private:
    void* dir_ = nullptr;  // DIR*
    std::string path_;
};

enum class SeekFrom { Start, Current, End };

// An open file: either opened for reading or created for writing. Closed on destruction.
class File {
  public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    File& operator=(File&& other) noexcept;
    ~File() { Close(); }

    // Opens an existing regular file for reading (others may read it too); a directory or a
    // missing file fails.
    bool OpenForReading(const std::string& path);
    // Creates `path` for writing, replacing an existing file: the old entry is removed first and
    // the new one created exclusively, so a symbolic link planted at `path` is replaced, never
    // written through. `readOnly` creates the file without write permission (the open handle
    // can still write).
    bool CreateForWriting(const std::string& path, bool readOnly = false);
    // Creates a new file for writing in the directory of `path` under a fresh hidden name, set in
    // `*name`: made exclusively, so never through a link. For a file that is to replace `path`
    // only once it is whole (see RenameFile). `readOnly` as for CreateForWriting.
    bool CreateBeside(const std::string& path, bool readOnly, std::string* name);
    // The same with the permission bits `mode` (less the umask), such as 0600 for a file only its
    // user may read.
    bool CreateBeside(const std::string& path, std::string* name, uint32_t mode);
    // True for a name CreateBeside gives (the name alone, without its directory).
    static bool IsBesideName(std::string_view name);

    bool IsOpen() const { return fd_ >= 0; }
    // Bytes read (fewer at the end of the file), or -1 on an error.
    int64_t Read(void* buffer, size_t size);
    // Writes all of `size` bytes; false on any error.
    bool Write(const void* buffer, size_t size);
    // The new position, or -1.
    int64_t Seek(int64_t offset, SeekFrom from);
    int64_t Tell() const;
    int64_t Size() const;
    // Access and modification times, nanoseconds since 1970-01-01 UTC.
    bool SetTimes(int64_t accessTime, int64_t modificationTime);
    // Flushes the data to the storage device.
    bool Sync();
    // False when the final close reported an error (data may be lost).
    bool Close();

  private:
    int fd_ = -1;
};

// Removes a file (a symbolic link itself, not its target); false when nothing was removed.
bool DeleteFile(const std::string& path);
// Sets or clears the read-only attribute: the write permission bits of the file.
bool SetReadOnly(const std::string& path, bool readOnly);
// Creates one directory (mode 0777 less the umask); true also when a real directory exists.
bool MakeDirectory(const std::string& path);
// Atomically gives `from` the name `to`, replacing `to`; both lie in the same directory.
bool RenameFile(const std::string& from, const std::string& to);
// Flushes the directory's entries, so that a rename inside it survives a power loss.
bool SyncDirectory(const std::string& directory);

// The directory that holds the running executable, ending with '/'; empty when unknown.
std::string ExecutableDirectory();

// A directory private to this process (mode 0700, made by mkdtemp in $TMPDIR or /tmp), ending
// with '/'. Made at the first call; removed with everything in it when the process exits through
// exit() or a return from main. A TMPDIR that cannot hold it (missing, a file, read-only, full)
// gives way to /tmp, with a line on stderr; empty, with a line on stderr, when /tmp cannot either.
// The process holds a lock in it while it lives; the first call also removes the directories of
// this user's processes that were killed (whose lock nobody holds any more). A WebAssembly build,
// whose locks are only acted out, makes no lock and removes nothing.
const std::string& PrivateTempDirectory();
// The file in it that holds the lock (the only entry the directory has besides what is put in it).
inline constexpr char kPrivateDirectoryLockFile[] = ".bonko-owner";

// The per-user directory of one kind, ending with '/': the absolute path the XDG variable
// `xdgVariable` names, else the home directory (HOME, or the password database's) followed by
// `underHome` ("/.local/share/", "/.config/"); empty when no home is known.
std::string UserDirectory(const char* xdgVariable, std::string_view underHome);

}  // namespace bonko::platform
