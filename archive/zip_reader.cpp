// ZipReader over minizip's unzip half, with our own I/O hooks over a platform file or memory.
#include "archive/zip_reader.h"

#include <unzip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "platform/files.h"

namespace bonko {

// What minizip reads through: an open platform file, or a block of memory. minizip reads the
// headers of the central directory a byte or a field at a time, and searches it whole for every
// member it is asked to find; a file is therefore read through a buffer, so that a loading step
// costs a few system calls instead of thousands.
struct ZipReader::Stream {
    static constexpr size_t kBufferBytes = 8192;

    platform::File file;
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;  // where minizip reads next, in the file or the memory
    bool memory = false;
    bool error = false;
    // The file's bytes [bufferStart, bufferStart + buffered) and where the file itself stands.
    std::unique_ptr<uint8_t[]> buffer;
    uint64_t bufferStart = 0;
    size_t buffered = 0;
    uint64_t filePosition = 0;

    // Reads at `position` straight from the file; -1 on an error.
    int64_t ReadFile(uint8_t* to, size_t n) {
        if (filePosition != position) {
            if (position > uint64_t(INT64_MAX) || file.Seek(int64_t(position), platform::SeekFrom::Start) < 0)
                return -1;
            filePosition = position;
        }
        const int64_t got = file.Read(to, n);
        if (got > 0) filePosition += uint64_t(got);
        return got;
    }

    // Up to n bytes at `position`, through the buffer; the count, which is short only at the end
    // of the file or on an error (then `error` is set).
    uint64_t ReadBuffered(uint8_t* to, uint64_t n) {
        uint64_t done = 0;
        while (done < n) {
            if (position >= bufferStart && position < bufferStart + buffered) {
                const uint64_t at = position - bufferStart;
                const uint64_t take = std::min<uint64_t>(n - done, buffered - at);
                std::memcpy(to + done, buffer.get() + at, size_t(take));
                done += take;
                position += take;
                continue;
            }
            if (n - done >= kBufferBytes) {  // large reads (a member's data) need no copy
                const int64_t got = ReadFile(to + done, size_t(n - done));
                if (got <= 0) return got < 0 ? (error = true, done) : done;
                done += uint64_t(got);
                position += uint64_t(got);
                continue;
            }
            if (!buffer) buffer.reset(new (std::nothrow) uint8_t[kBufferBytes]);
            if (!buffer) return (error = true, done);
            buffered = 0;
            bufferStart = position;
            const int64_t got = ReadFile(buffer.get(), kBufferBytes);
            if (got <= 0) return got < 0 ? (error = true, done) : done;
            buffered = size_t(got);
        }
        return done;
    }
};

namespace {

using Stream = ZipReader::Stream;

// minizip hands our own "file name" back to the open hook: it is the Stream itself.
voidpf OpenHook(voidpf, const void* filename, int) {
    return const_cast<void*>(filename);
}

// minizip asks only for bytes that must be there, and reads a short answer of its byte and
// number readers as zeros unless the error hook speaks up: so every short read is an error.
uLong ReadHook(voidpf, voidpf opaque, void* buffer, uLong size) {
    Stream& s = *static_cast<Stream*>(opaque);
    uint64_t n = 0;
    if (s.memory) {
        const uint64_t left = s.position < s.size ? s.size - s.position : 0;
        n = size < left ? size : left;
        if (n) std::memcpy(buffer, s.data + s.position, size_t(n));
        s.position += n;
    } else {
        n = s.ReadBuffered(static_cast<uint8_t*>(buffer), size);
    }
    s.error = n < size;
    return uLong(n);
}

uLong WriteHook(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T TellHook(voidpf, voidpf opaque) {
    Stream& s = *static_cast<Stream*>(opaque);
    return s.position;
}

long SeekHook(voidpf, voidpf opaque, ZPOS64_T offset, int origin) {
    Stream& s = *static_cast<Stream*>(opaque);
    if (s.memory) {
        uint64_t base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR)
            base = s.position;
        else if (origin == ZLIB_FILEFUNC_SEEK_END)
            base = s.size;
        else if (origin != ZLIB_FILEFUNC_SEEK_SET)
            return -1;
        if (offset > s.size || base > s.size - offset) return -1;
        s.position = base + offset;
        return 0;
    }
    // Only the position moves; the next read that needs the file takes it there.
    if (offset > uint64_t(INT64_MAX)) return -1;
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        base = s.position;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        const int64_t size = s.file.Size();
        if (size < 0) return -1;
        base = uint64_t(size);
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    if (base > uint64_t(INT64_MAX) - offset) return -1;
    s.position = base + offset;
    return 0;
}

// The reader owns the stream; minizip's close only ends its use of it.
int CloseHook(voidpf, voidpf) {
    return 0;
}

int ErrorHook(voidpf, voidpf opaque) {
    return static_cast<Stream*>(opaque)->error ? 1 : 0;
}

zlib_filefunc64_def Hooks() {
    zlib_filefunc64_def hooks{};
    hooks.zopen64_file = OpenHook;
    hooks.zread_file = ReadHook;
    hooks.zwrite_file = WriteHook;
    hooks.ztell64_file = TellHook;
    hooks.zseek64_file = SeekHook;
    hooks.zclose_file = CloseHook;
    hooks.zerror_file = ErrorHook;
    hooks.opaque = nullptr;
    return hooks;
}

unzFile Zip(void* zip) {
    return static_cast<unzFile>(zip);
}

using MemberName = char[kMaxMemberNameBytes + 1];

// The central record of minizip's current member; false when it cannot be read or describes a
// member this layer will not read: encrypted, too large, or with a name that does not fit.
bool CurrentMember(unzFile zip, unz_file_info64& info, MemberName& name) {
    std::memset(name, 0, sizeof name);
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (info.flag & 1) return false;
    if (info.compressed_size > uint64_t(kMaxMemberBytes) ||
        info.uncompressed_size > uint64_t(kMaxMemberBytes))
        return false;
    if (info.size_filename == 0 || info.size_filename > kMaxMemberNameBytes) return false;
    return std::memchr(name, '\0', info.size_filename) == nullptr;
}

FileTime TimeFromDos(const tm_unz& date) {
    std::tm t{};
    t.tm_sec = int(date.tm_sec);
    t.tm_min = int(date.tm_min);
    t.tm_hour = int(date.tm_hour);
    t.tm_mday = int(date.tm_mday);
    t.tm_mon = int(date.tm_mon);
    t.tm_year = int(date.tm_year) - 1900;
    t.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&t);
    return seconds == std::time_t(-1) ? 0 : FileTime(seconds) * 1000000000;
}

// Normalises a relative path to '/' separators; false when it is absolute or climbs with "..".
bool SafeRelative(std::string_view in, std::string& out) {
    out.assign(in.begin(), in.end());
    for (char& c : out)
        if (c == '\\') c = '/';
    if (!out.empty() && out.front() == '/') return false;
    size_t start = 0;
    while (start <= out.size()) {
        size_t end = out.find('/', start);
        if (end == std::string::npos) end = out.size();
        if (out.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

const char* ArchiveResultName(ArchiveResult result) {
    switch (result) {
        case ArchiveResult::Ok:
            return "Ok";
        case ArchiveResult::NoFile:
            return "NoFile";
        case ArchiveResult::WriteFailed:
            return "WriteFailed";
        case ArchiveResult::NotFound:
            return "NotFound";
        case ArchiveResult::More:
            return "More";
        case ArchiveResult::Corrupt:
            return "Corrupt";
        case ArchiveResult::ReadFailed:
            return "ReadFailed";
        case ArchiveResult::BadArgs:
            return "BadArgs";
        case ArchiveResult::InflateFailed:
            return "InflateFailed";
    }
    return "Unknown";
}

uint32_t AttributesFromExternal(uint32_t x) {
    uint32_t a = kAttributeNormal;
    if (x & 0x40000000 || x & 0x10) a = kAttributeNormal | kAttributeDirectory;
    if (x & 0x20) a |= kAttributeArchive;
    if (x & 0x2) a |= kAttributeHidden;
    if (!(x & 0x800000) || (x & 0x1)) a |= kAttributeReadOnly;
    if (x & 0x4) a |= kAttributeSystem;
    return a;
}

bool MakeDirectories(const std::string& root, std::string_view dir) {
    std::string relative;
    if (!SafeRelative(dir, relative)) return false;
    while (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    if (relative.empty()) return true;
    const size_t last = relative.rfind('/');
    if (last != std::string::npos && !MakeDirectories(root, std::string_view(relative).substr(0, last)))
        return false;
    return platform::MakeDirectory(root + relative);
}

// --- opening and closing ------------------------------------------------------------------------

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() {
    Close();
}

std::unique_ptr<ZipReader> ZipReader::Open(const std::string& path, ArchiveResult* result) {
    auto stream = std::make_unique<Stream>();
    if (!stream->file.OpenForReading(path)) {
        if (result) *result = ArchiveResult::NoFile;
        return nullptr;
    }
    return OpenStream(std::move(stream), result);
}

std::unique_ptr<ZipReader> ZipReader::OpenMemory(const uint8_t* data, size_t size, ArchiveResult* result) {
    auto stream = std::make_unique<Stream>();
    stream->memory = true;
    stream->data = data;
    stream->size = data ? size : 0;
    return OpenStream(std::move(stream), result);
}

std::unique_ptr<ZipReader> ZipReader::OpenStream(std::unique_ptr<Stream> stream, ArchiveResult* result) {
    zlib_filefunc64_def hooks = Hooks();
    unzFile zip = unzOpen2_64(stream.get(), &hooks);
    unz_global_info64 global;
    if (zip && unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        unzClose(zip);
        zip = nullptr;
    }
    if (!zip) {
        if (result) *result = ArchiveResult::Corrupt;
        return nullptr;
    }
    std::unique_ptr<ZipReader> reader(new ZipReader);
    reader->stream_ = std::move(stream);
    reader->zip_ = zip;
    reader->count_ = global.number_entry > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(global.number_entry);
    if (result) *result = ArchiveResult::Ok;
    return reader;
}

ArchiveResult ZipReader::Close() {
    if (!zip_) return ArchiveResult::BadArgs;
    CloseOpenMember();
    unzClose(Zip(zip_));
    zip_ = nullptr;
    stream_.reset();
    count_ = 0;
    cachedIndex_ = -1;
    return ArchiveResult::Ok;
}

void ZipReader::CloseOpenMember() {
    if (openIndex_ < 0) return;
    unzCloseCurrentFile(Zip(zip_));
    openIndex_ = -1;
}

// Sequential positioning: forward from the current member, or again from the first.
ArchiveResult ZipReader::GoTo(int32_t index) {
    unz64_file_pos position;
    int64_t current = -1;
    if (unzGetFilePos64(Zip(zip_), &position) == UNZ_OK) current = int64_t(position.num_of_file);
    if (current < 0 || index < current) {
        if (unzGoToFirstFile(Zip(zip_)) != UNZ_OK) return ArchiveResult::Corrupt;
        current = 0;
    }
    while (current < index) {
        if (unzGoToNextFile(Zip(zip_)) != UNZ_OK) return ArchiveResult::Corrupt;
        ++current;
    }
    return ArchiveResult::Ok;
}

// --- entries ------------------------------------------------------------------------------------

ArchiveResult ZipReader::GetEntry(int32_t index, ArchiveEntry* entry) {
    if (!zip_ || !entry || index < -1 || index >= count_) return ArchiveResult::BadArgs;
    CloseOpenMember();
    if (index == cachedIndex_ && index != -1) {
        *entry = cached_;
        return ArchiveResult::Ok;
    }
    if (index == -1) {
        *entry = ArchiveEntry{};
        entry->index = count_;
        return ArchiveResult::Ok;
    }
    if (GoTo(index) != ArchiveResult::Ok) return ArchiveResult::Corrupt;
    unz_file_info64 info;
    MemberName name;
    if (!CurrentMember(Zip(zip_), info, name)) return ArchiveResult::Corrupt;

    // Opening the member makes minizip check its local header against the central record
    // (signature, method 0 or 8, name length, and CRC and sizes unless bit 3 is set).
    if (unzOpenCurrentFile(Zip(zip_)) != UNZ_OK) return ArchiveResult::Corrupt;
    const int extraLength = unzGetLocalExtrafield(Zip(zip_), nullptr, 0);
    bool extraOk = extraLength >= 0;
    if (extraOk && extraLength > 0) {
        std::vector<uint8_t> extra(static_cast<size_t>(extraLength));
        extraOk = unzGetLocalExtrafield(Zip(zip_), extra.data(), unsigned(extraLength)) == extraLength;
    }
    unzCloseCurrentFile(Zip(zip_));
    if (!extraOk) return ArchiveResult::ReadFailed;

    ArchiveEntry e;
    e.index = index;
    e.name.assign(name, info.size_filename);
    e.attributes = AttributesFromExternal(uint32_t(info.external_fa));
    e.modificationTime = TimeFromDos(info.tmu_date);
    e.accessTime = e.creationTime = e.modificationTime;
    e.compressedSize = int32_t(info.compressed_size);
    e.uncompressedSize = int32_t(info.uncompressed_size);
    cached_ = e;
    cachedIndex_ = index;
    *entry = std::move(e);
    return ArchiveResult::Ok;
}

ArchiveResult ZipReader::Find(std::string_view name, bool ignoreCase, int32_t* index, ArchiveEntry* entry) {
    if (!zip_) return ArchiveResult::BadArgs;
    // minizip compares C strings of at most 255 bytes.
    const bool searchable = !name.empty() && name.size() <= 255 && name.find('\0') == std::string_view::npos;
    const std::string query(name);
    if (!searchable || unzLocateFile(Zip(zip_), query.c_str(), ignoreCase ? 2 : 1) != UNZ_OK) {
        if (index) *index = -1;
        if (entry) {
            *entry = ArchiveEntry{};
            entry->index = -1;
        }
        return ArchiveResult::NotFound;
    }
    CloseOpenMember();
    unz64_file_pos position;
    if (unzGetFilePos64(Zip(zip_), &position) != UNZ_OK) return ArchiveResult::Corrupt;
    const int32_t found = int32_t(position.num_of_file);
    if (index) *index = found;
    return entry ? GetEntry(found, entry) : ArchiveResult::Ok;
}

// --- reading ------------------------------------------------------------------------------------

ArchiveResult ZipReader::UnzipToMemory(int32_t index, uint8_t* buffer, size_t length, size_t* delivered) {
    if (delivered) *delivered = 0;
    if (!zip_ || !buffer || length == 0 || index < 0 || index >= count_) return ArchiveResult::BadArgs;
    if (index != openIndex_) {
        CloseOpenMember();
        if (GoTo(index) != ArchiveResult::Ok) return ArchiveResult::InflateFailed;
        unz_file_info64 info;
        MemberName name;
        if (!CurrentMember(Zip(zip_), info, name) || unzOpenCurrentFile(Zip(zip_)) != UNZ_OK)
            return ArchiveResult::InflateFailed;
        openIndex_ = index;
        openDeclared_ = int64_t(info.uncompressed_size);
        openDelivered_ = 0;
    }
    const unsigned ask = length > (1u << 30) ? (1u << 30) : unsigned(length);
    const int n = unzReadCurrentFile(Zip(zip_), buffer, ask);
    if (n > 0) {
        openDelivered_ += n;
        if (delivered) *delivered = size_t(n);
        return ArchiveResult::More;
    }
    // minizip checks the CRC only on this close, and only once every declared byte has come;
    // a member that ends short is caught by the count.
    const bool complete = n == 0 && openDelivered_ == openDeclared_;
    const int closed = unzCloseCurrentFile(Zip(zip_));
    openIndex_ = -1;
    return complete && closed == UNZ_OK ? ArchiveResult::Ok : ArchiveResult::InflateFailed;
}

ArchiveResult ZipReader::UnzipToFile(int32_t index, const std::string& path) {
    if (!zip_) return ArchiveResult::BadArgs;
    CloseOpenMember();
    if (index < 0 || index >= count_) return ArchiveResult::BadArgs;
    ArchiveEntry entry;
    if (const ArchiveResult r = GetEntry(index, &entry); r != ArchiveResult::Ok) return r;

    if (path.empty()) return ArchiveResult::NoFile;
    // A directory member makes its directory under the root, but only for a relative target: an
    // absolute one asks for a file at a place the caller chose, and the root (the working
    // directory by default) may be nowhere the caller meant anything to be made.
    if (entry.attributes & kAttributeDirectory) {
        if (path.front() == '/') return ArchiveResult::NoFile;
        return MakeDirectories(root_, entry.name) ? ArchiveResult::Ok : ArchiveResult::NoFile;
    }

    std::string target = path;
    if (path.front() != '/') {
        std::string relative;
        if (!SafeRelative(path, relative)) return ArchiveResult::NoFile;
        const size_t slash = relative.rfind('/');
        // A drive-letter form ("c:...") makes no directories, as on the system the archives come from.
        const bool drive = relative.size() > 1 && relative[1] == ':';
        if (slash != std::string::npos && !drive && !MakeDirectories(root_, relative.substr(0, slash)))
            return ArchiveResult::NoFile;
        target = root_ + relative;
    }

    // The member goes to a file of its own beside the target, which it replaces only once it was
    // read whole with a good CRC: a failed extraction leaves the old file as it was.
    platform::File file;
    std::string part;
    if (!file.CreateBeside(target, entry.attributes & kAttributeReadOnly, &part))
        return ArchiveResult::NoFile;

    bool error = GoTo(index) != ArchiveResult::Ok || unzOpenCurrentFile(Zip(zip_)) != UNZ_OK;
    int64_t written = 0;
    if (!error) {
        std::vector<uint8_t> buffer(16384);
        for (;;) {
            const int n = unzReadCurrentFile(Zip(zip_), buffer.data(), unsigned(buffer.size()));
            if (n < 0) error = true;
            if (n <= 0) break;
            if (!file.Write(buffer.data(), size_t(n))) {
                error = true;
                break;
            }
            written += n;
        }
        const int closed = unzCloseCurrentFile(Zip(zip_));
        if (closed != UNZ_OK || written != entry.uncompressedSize) error = true;
    }
    if (!error) file.SetTimes(entry.accessTime, entry.modificationTime);
    if (!file.Close()) error = true;
    if (error) {
        platform::DeleteFile(part);
        return ArchiveResult::WriteFailed;
    }
    // Replaces a link at the target itself, never what it points to; fails on a directory.
    if (!platform::RenameFile(part, target)) {
        platform::DeleteFile(part);
        return ArchiveResult::NoFile;
    }
    return ArchiveResult::Ok;
}

}  // namespace bonko
