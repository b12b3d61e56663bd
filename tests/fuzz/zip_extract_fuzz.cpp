// Fuzzes extraction: every member of an in-memory archive, file or directory, is written out under
// a scratch root private to this process, emptied before each input, beside planted links that lead
// out of it. Nothing may change outside the root, and no half-written file may be left. A run that
// fails leaves its scratch directory ($TMPDIR or /tmp, bonko-extract-fuzz-*) to be looked at.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "archive/zip_reader.h"
#include "platform/files.h"

namespace {

using bonko::ArchiveEntry;
using bonko::ArchiveResult;
using bonko::ZipReader;

// Members are really written to disk: eight members of 128 KiB in all keep an input to a
// fraction of a millisecond on a memory file system (scripts/fuzz.sh points TMPDIR at one), so
// that a long run makes millions of them. More members than this only repeat paths taken.
constexpr int32_t kMaxMembers = 8;
constexpr int64_t kMaxBytesPerInput = 128 << 10;
constexpr char kSentinel[] = "must stay as it is";

void Check(bool condition) {
    if (!condition) std::abort();
}

// base/root/ is where the members go; base/outside/ holds one file and is reached from the root only
// through the links "up" (to the folder) and "keep" (to its file).
struct Scratch {
    std::string base, root, outside;
};

int RemoveOne(const char* path, const struct stat*, int, FTW*) {
    return ::remove(path) == 0 ? 0 : -1;
}

void RemoveTree(const std::string& path) {
    ::nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

// Made at the first input and removed at exit. Never destroyed, so that the exit handler, which
// runs after the destructors of later statics, still finds it.
const Scratch& TheScratch() {
    static const Scratch* scratch = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/bonko-extract-fuzz-XXXXXX";
        Check(::mkdtemp(pattern.data()) != nullptr);
        auto* s = new Scratch{pattern + '/', pattern + "/root/", pattern + "/outside/"};
        Check(::mkdir(s->outside.c_str(), 0700) == 0);
        bonko::platform::File keep;
        Check(keep.CreateForWriting(s->outside + "keep") && keep.Write(kSentinel, sizeof kSentinel - 1));
        Check(keep.Close());
        std::atexit([] { RemoveTree(TheScratch().base); });
        return s;
    }();
    return *scratch;
}

// The names directly in `directory`, one per line, in listing order.
std::string Names(const std::string& directory) {
    std::string names;
    bonko::platform::DirectoryListing listing;
    bonko::platform::DirectoryEntry entry;
    Check(listing.Open(directory));
    while (listing.Next(entry))
        names += entry.name + '\n';
    return names;
}

// Size of the regular file at `path` (a link is not one), or -1.
int64_t RegularSize(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

// The whole of a small regular file, or "" when it cannot be read.
std::string Contents(const std::string& path) {
    bonko::platform::File file;
    char buffer[64];
    if (!file.OpenForReading(path)) return {};
    const int64_t n = file.Read(buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// Every path a member's name makes under the root (its folders and itself): a member may well be
// called ".part-something" itself, which is not a temporary file left behind.
std::set<std::string> memberPaths;
std::string rootPath;

void NoteMemberPath(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        memberPaths.insert(name.substr(0, slash));
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    memberPaths.insert(name);
}

int FindPart(const char* path, const struct stat*, int, FTW* ftw) {
    if (std::strncmp(path + ftw->base, ".part-", 6) != 0) return 0;
    const std::string relative = std::string(path).substr(rootPath.size());
    return memberPaths.count(relative) ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Scratch& s = TheScratch();
    RemoveTree(s.root);
    Check(::mkdir(s.root.c_str(), 0700) == 0);
    Check(::symlink("../outside", (s.root + "up").c_str()) == 0);
    Check(::symlink("../outside/keep", (s.root + "keep").c_str()) == 0);

    memberPaths.clear();
    rootPath = s.root;
    ArchiveResult result;
    auto reader = ZipReader::OpenMemory(data, size, &result);
    if (reader) {
        reader->SetRoot(s.root);
        const std::string same = s.root + "same";
        int64_t sameSize = -1;  // of the last member extracted to `same`
        int64_t budget = kMaxBytesPerInput;
        const int32_t count = reader->count() < kMaxMembers ? reader->count() : kMaxMembers;
        for (int32_t i = 0; i < count; ++i) {
            ArchiveEntry entry;
            if (reader->GetEntry(i, &entry) != ArchiveResult::Ok) continue;
            budget -= 2 * int64_t(entry.uncompressedSize);
            if (budget < 0) break;
            const bool directory = entry.attributes & bonko::kAttributeDirectory;
            // A relative name lands under the root; an absolute one would be taken as given, which
            // only a caller decides, so it is not passed on.
            if (!entry.name.empty() && entry.name[0] != '/') {
                NoteMemberPath(entry.name);
                result = reader->UnzipToFile(i, entry.name);
                if (result == ArchiveResult::Ok && !directory) {
                    std::string relative = entry.name;
                    for (char& c : relative)
                        if (c == '\\') c = '/';
                    Check(RegularSize(s.root + relative) == entry.uncompressedSize);
                }
            }
            if (directory) continue;
            // An absolute target inside the root, replaced by each member that is read whole.
            result = reader->UnzipToFile(i, same);
            if (result == ArchiveResult::Ok) sameSize = entry.uncompressedSize;
            Check(RegularSize(same) == sameSize);
        }
        reader->Close();
    }

    Check(Names(s.outside) == "keep\n");
    Check(RegularSize(s.outside + "keep") >= 0 && Contents(s.outside + "keep") == kSentinel);
    const std::string base = Names(s.base);
    Check(base == "root\noutside\n" || base == "outside\nroot\n");
    Check(::nftw(s.root.c_str(), FindPart, 16, FTW_PHYS) == 0);
    return 0;
}
