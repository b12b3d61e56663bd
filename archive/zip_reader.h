// ZipReader: one open ZIP archive (a file or a block of memory) read through minizip, with a
// cursor on its members, a cached entry and at most one member open for piecewise reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bonko {

enum class ArchiveResult : uint32_t {
    Ok = 0x00000000,
    NoFile = 0x00000200,         // the archive or the extraction target cannot be opened or made
    WriteFailed = 0x00000400,    // an extraction stopped on a read, inflate, CRC or write error
    NotFound = 0x00000500,       // no member has that name
    More = 0x00000600,           // a memory read delivered data; the member stays open
    Corrupt = 0x00000700,        // see GetEntry; also a file that is not a ZIP archive
    ReadFailed = 0x00000800,     // the member's local extra field cannot be read
    BadArgs = 0x00010000,        // no archive open, an index out of range, no buffer
    InflateFailed = 0x05000000,  // a memory read hit a read, inflate, CRC or length error
};

// The result's name as the code spells it ("Ok", "NoFile", ...), for messages.
const char* ArchiveResultName(ArchiveResult result);

// Attribute bits of ArchiveEntry::attributes.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeHidden = 0x02;
inline constexpr uint32_t kAttributeSystem = 0x04;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kAttributeNormal = 0x80;

// Longest stored name a member may have; longer ones are refused, never cut.
inline constexpr size_t kMaxMemberNameBytes = 259;
// Largest member, packed or unpacked, this layer reads; larger ones are refused before any
// buffer is sized from them.
inline constexpr int64_t kMaxMemberBytes = 64 * 1024 * 1024;

// Nanoseconds since 1970-01-01 UTC.
using FileTime = int64_t;

struct ArchiveEntry {
    // Position in the central directory from 0; -1 after a failed lookup; the number of members
    // for the summary entry (GetEntry(-1)).
    int32_t index = 0;
    std::string name;  // exactly as stored (UTF-8 on this system); '/' between directories
    uint32_t attributes = 0;
    // All three from the member's DOS date and time, read as local time as ZIP tools write it.
    FileTime accessTime = 0;
    FileTime creationTime = 0;
    FileTime modificationTime = 0;
    int32_t compressedSize = 0;
    int32_t uncompressedSize = 0;
};

// The attribute bits of a member stored with these external attributes.
uint32_t AttributesFromExternal(uint32_t external);

// Creates `root` + each leading part of `dir` in turn, outermost first ('/' or '\' between
// parts; an existing directory stays). False when `dir` is absolute or has a ".." part, or when
// any part is not a real directory afterwards: an existing symbolic link is never gone through.
bool MakeDirectories(const std::string& root, std::string_view dir);

class ZipReader {
  public:
    // Opens the archive file. On failure gives null and NoFile (no such readable file) or
    // Corrupt (not a ZIP archive).
    static std::unique_ptr<ZipReader> Open(const std::string& path, ArchiveResult* result);
    // The same over `size` bytes at `data`, which must outlive the reader.
    static std::unique_ptr<ZipReader> OpenMemory(const uint8_t* data, size_t size, ArchiveResult* result);

    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    // Describes member `index` (-1 gives the summary entry). BadArgs for an index outside
    // -1 .. count-1. Corrupt when the member's record cannot be reached, its local header
    // disagrees with the central directory, or the member is one this layer refuses: encrypted,
    // larger than kMaxMemberBytes, or with a name that is empty, longer than kMaxMemberNameBytes
    // or holds a NUL. ReadFailed when the local extra field cannot be read.
    ArchiveResult GetEntry(int32_t index, ArchiveEntry* entry);
    // Finds the first member whose whole stored name equals `name` (ASCII letters folded when
    // `ignoreCase`). NotFound sets *index to -1 and clears *entry to index -1. On success *index
    // is the member's position and *entry (when asked for) comes from GetEntry.
    ArchiveResult Find(std::string_view name, bool ignoreCase, int32_t* index, ArchiveEntry* entry);
    // Reads the next up to `length` bytes of member `index` into `buffer`: More while bytes come
    // (*delivered, when given, says how many), then Ok once the member ended with all its declared
    // bytes and a good CRC. InflateFailed for a damaged or refused member (the member is closed).
    ArchiveResult UnzipToMemory(int32_t index, uint8_t* buffer, size_t length, size_t* delivered = nullptr);
    // Writes member `index` to `path`, replacing a file there, stamped with the entry's times and
    // read-only when the entry is. An absolute path is used as given; a relative one lies under
    // root(), its directories made first, and may not hold a ".." part. A directory member makes
    // its directory under root() instead for a relative path, and gives NoFile (making nothing)
    // for an absolute one. The member is written beside the target and renamed over
    // it only when whole. NoFile when the target cannot be made, WriteFailed on a read, inflate,
    // CRC, length or write error: then a file already at the target stays as it was, and nothing
    // new is left.
    ArchiveResult UnzipToFile(int32_t index, const std::string& path);
    // Closes the archive; every later call gives BadArgs.
    ArchiveResult Close();

    // Number of members (0 once closed).
    int32_t count() const { return count_; }
    // The directory relative extraction targets lie under, ending with '/'; empty (the default)
    // means the working directory.
    const std::string& root() const { return root_; }
    void SetRoot(std::string root) { root_ = std::move(root); }

    struct Stream;

  private:
    ZipReader();
    static std::unique_ptr<ZipReader> OpenStream(std::unique_ptr<Stream> stream, ArchiveResult* result);
    ArchiveResult GoTo(int32_t index);
    void CloseOpenMember();

    std::unique_ptr<Stream> stream_;
    void* zip_ = nullptr;  // unzFile
    int32_t count_ = 0;
    int32_t openIndex_ = -1;
    int64_t openDeclared_ = 0;   // uncompressed size of the open member
    int64_t openDelivered_ = 0;  // bytes of it delivered so far
    ArchiveEntry cached_;
    int32_t cachedIndex_ = -1;
    std::string root_;
};

}  // namespace bonko
