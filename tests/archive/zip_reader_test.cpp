// ZipReader against archives written by Info-ZIP zip and Python's zipfile: listing, attributes,
// lookups, piecewise and whole reads, extraction, and damaged or hostile archives.
#include "archive/zip_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/files.h"
#include "tests/archive/zip_fixtures.h"

namespace bonko {
namespace {

using test::Fixtures;
using test::ReadFile;
using test::ScratchDir;
using test::ZipBytes;

// Runs the ZIP reader over archives built by the shared fixtures and compares its answers with the
// source strings that went into them. Small helpers open an archive, read one member to its end,
// list a directory and fetch a file mode; the tests combine them. Reading is stateful: repeated
// calls for one member continue where the last stopped, and a separate final Ok confirms the end.
// Tests that need a damaged archive patch a copy of its bytes in memory, so the shared fixture
// files stay as built for the tests that follow.
std::unique_ptr<ZipReader> OpenOk(const std::string& path) {
    ArchiveResult result = ArchiveResult::BadArgs;
    auto reader = ZipReader::Open(path, &result);
    EXPECT_EQ(result, ArchiveResult::Ok) << path;
    return reader;
}

// Reads member `index` whole in pieces of `piece` bytes; the final result and the bytes.
ArchiveResult ReadAll(ZipReader& reader, int32_t index, size_t piece, std::string& out) {
    // Bytes are appended only on More, because the closing Ok delivers none. Even a piece larger
    // than the member therefore takes two calls: one for the bytes and one for the verdict. On an
    // error, out keeps whatever arrived before it.
    out.clear();
    std::vector<uint8_t> buffer(piece);
    for (;;) {
        size_t got = 0;
        const ArchiveResult r = reader.UnzipToMemory(index, buffer.data(), buffer.size(), &got);
        if (r != ArchiveResult::More) return r;
        out.append(reinterpret_cast<const char*>(buffer.data()), got);
    }
}

// The names in a directory, sorted.
std::vector<std::string> Names(const std::string& directory) {
    // A directory that cannot be opened gives an empty list, not a test failure.
    std::vector<std::string> names;
    platform::DirectoryListing listing;
    platform::DirectoryEntry e;
    if (listing.Open(directory))
        while (listing.Next(e))
            names.push_back(e.name);
    // Directory order is unspecified, so the names are sorted to let callers compare against a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    // The struct starts zeroed, so a path that cannot be examined yields mode 0. lstat describes a
    // symbolic link itself and does not follow it.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

class Zip : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test using this fixture
    // runs on half-built archives.
    void SetUp() override { ASSERT_TRUE(Fixtures().ok) << "zip or python3 missing"; }
};

TEST_F(Zip, ListingAndAttributesAreWhatTheToolsStored) {
    const auto& f = Fixtures();
    struct Row {
        const char* name;
        size_t size;
        uint32_t attributes;
    };
    // Rows stand in member order, since the row number is used as the member index below. Every
    // attribute value has 0x80 set, and directories add 0x10, which gives 0x90.
    const std::vector<Row> tools = {
        {"stored.bin", f.stored.size(), 0x80},     {"text.txt", f.text.size(), 0x80},  {"dir/", 0, 0x90},
        {"dir/inner.txt", f.inner.size(), 0x80},   {"ouch1.ogg", f.ouch.size(), 0x80}, {"empty.txt", 0, 0x80},
        {"\xc3\xa9.txt", f.accented.size(), 0x80},
    };
    // These members add the low DOS bits to 0x80: 0xa7 for hidsys.txt is 0x80 + 0x20 + 0x04 + 0x02
    // + 0x01.
    const std::vector<Row> dos = {
        {"dos.txt", 920, 0xa1}, {"plain.txt", 19, 0x81},  {"hidsys.txt", 17, 0xa7},
        {"dosdir/", 0, 0x91},   {"unixro.txt", 17, 0x81}, {"unixdir/", 0, 0x90},
    };
    for (const auto& [path, rows] : {std::pair{f.toolsZip, tools}, std::pair{f.dosZip, dos}}) {
        auto reader = OpenOk(path);
        ASSERT_TRUE(reader);
        ArchiveEntry entry;
        // Index -1 asks about the archive as a whole: the entry's index then holds the member
        // count and its other checked fields are blank.
        ASSERT_EQ(reader->GetEntry(-1, &entry), ArchiveResult::Ok);
        EXPECT_EQ(entry.index, int32_t(rows.size()));
        EXPECT_TRUE(entry.name.empty());
        // The OR of the three fields is zero only if each of them is zero.
        EXPECT_EQ(entry.attributes | entry.uncompressedSize | entry.compressedSize, 0u);
        // The count itself is one past the last valid index, and -2 shows that -1 is the sole
        // negative index accepted.
        EXPECT_EQ(reader->GetEntry(int32_t(rows.size()), &entry), ArchiveResult::BadArgs);
        EXPECT_EQ(reader->GetEntry(-2, &entry), ArchiveResult::BadArgs);
        // Backwards as well as forwards: positioning starts again from the first member.
        for (int32_t i = int32_t(rows.size()) - 1; i >= 0; --i) {
            ASSERT_EQ(reader->GetEntry(i, &entry), ArchiveResult::Ok) << i;
            EXPECT_EQ(entry.index, i);
            EXPECT_EQ(entry.name, rows[size_t(i)].name);
            EXPECT_EQ(entry.uncompressedSize, int32_t(rows[size_t(i)].size)) << entry.name;
            EXPECT_EQ(entry.attributes, rows[size_t(i)].attributes) << entry.name;
        }
    }
    auto reader = OpenOk(f.toolsZip);
    ArchiveEntry entry;
    ASSERT_EQ(reader->GetEntry(0, &entry), ArchiveResult::Ok);
    EXPECT_EQ(entry.compressedSize, entry.uncompressedSize);  // stored
    ASSERT_EQ(reader->GetEntry(1, &entry), ArchiveResult::Ok);
    // The text is 400 nearly identical lines, so deflate is expected to bring it below a quarter
    // of its size.
    EXPECT_LT(entry.compressedSize, entry.uncompressedSize / 4);  // deflated
    // Entry times count nanoseconds, so the seconds from stat are scaled by a billion. The
    // conversion to FileTime comes first so that the product is worked out in that type.
    EXPECT_EQ(entry.modificationTime, FileTime(f.textTime) * 1000000000);
    EXPECT_EQ(entry.accessTime, entry.modificationTime);
}

TEST(ZipAttributes, FromExternalAttributes) {
    // The upper 16 bits hold a Unix mode and the low byte DOS attributes. 0x81a4 is a regular file
    // with mode 0644, so 0x81a40026 keeps its DOS bits and becomes 0x80 + 0x26 = 0xa6. 0x8124 is
    // mode 0444, which has no write permission, so the read-only bit is added and gives 0x81. A
    // zero upper half also comes out read-only, and 0x41ed yields the directory bit even when the
    // DOS half lacks it.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x00000000, 0x81}, {0x00000020, 0xa1}, {0x00000010, 0x91}, {0x00000001, 0x81},
        {0x00000002, 0x83}, {0x00000004, 0x85}, {0x81a40000, 0x80}, {0x81240000, 0x81},
        {0x41ed0010, 0x90}, {0x41ed0000, 0x90}, {0x81a40001, 0x81}, {0x81a40026, 0xa6},
    };
    for (const auto& [external, attributes] : cases)
        EXPECT_EQ(AttributesFromExternal(external), attributes) << std::hex << external;
}

TEST_F(Zip, FindMatchesWholeNamesFoldingOnlyAsciiCase) {
    auto reader = OpenOk(Fixtures().toolsZip);
    // 99 is no member's index, so a value left unwritten by Find would show.
    int32_t index = 99;
    ArchiveEntry entry;
    EXPECT_EQ(reader->Find("OUCH1.OGG", true, &index, &entry), ArchiveResult::Ok);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(entry.name, "ouch1.ogg");
    // The entry pointer may be null when only the index is wanted.
    EXPECT_EQ(reader->Find("dir/INNER.txt", true, &index, nullptr), ArchiveResult::Ok);
    EXPECT_EQ(index, 3);
    // Each name nearly matches or is out of range: an accented capital that ASCII folding must
    // leave alone, a name without its directory, a bare prefix, an empty name, an overlong one,
    // and one with an embedded NUL. The last is 9 + 1 + 1 = 11 bytes long; a comparison that
    // stopped at the NUL would wrongly accept it as ouch1.ogg.
    const std::string misses[] = {
        "\xc3\x89.txt", "inner.txt", "ouch1", "", std::string(256, 'a'), std::string("ouch1.ogg\0x", 11)};
    for (const std::string& name : misses) {
        // Both values are set again for every name, so that the -1 checked below must come from
        // this call and not from the previous miss.
        index = 99;
        entry.index = 99;
        EXPECT_EQ(reader->Find(name, true, &index, &entry), ArchiveResult::NotFound) << name;
        EXPECT_EQ(index, -1);
        EXPECT_EQ(entry.index, -1);
    }
    // With folding off, the spelling that matched above is a miss.
    EXPECT_EQ(reader->Find("OUCH1.OGG", false, &index, nullptr), ArchiveResult::NotFound);
    EXPECT_EQ(reader->Find("\xc3\xa9.txt", false, &index, nullptr), ArchiveResult::Ok);
    EXPECT_EQ(index, 6);
}

TEST_F(Zip, MemberReadsAreByteExactInAnyPieces) {
    const auto& f = Fixtures();
    auto reader = OpenOk(f.toolsZip);
    // The directory (2) and the empty member (5) have no bytes to compare, so they are left out.
    const std::pair<int32_t, const std::string*> members[] = {
        {0, &f.stored}, {1, &f.text}, {3, &f.inner}, {4, &f.ouch}};
    for (const auto& [index, content] : members) {
        // The sizes cover an exact fit, an uneven split, many small pieces and a buffer with room
        // to spare. For the 17-byte ouch1.ogg the second size is 17 / 2 + 1 = 9, giving pieces of
        // 9 and 8 bytes before the final Ok.
        for (size_t piece : {content->size(), content->size() / 2 + 1, size_t(1000), content->size() + 10}) {
            std::string out;
            EXPECT_EQ(ReadAll(*reader, index, piece, out), ArchiveResult::Ok) << index << " " << piece;
            EXPECT_EQ(out, *content) << index << " " << piece;
        }
    }
    // Two halves: More, More, then Ok with nothing delivered.
    const size_t half = f.text.size() / 2;
    std::vector<uint8_t> buffer(half);
    size_t got = 0;
    EXPECT_EQ(reader->UnzipToMemory(1, buffer.data(), half, &got), ArchiveResult::More);
    EXPECT_EQ(got, half);
    // The text is 11090 bytes, so each half is 5545 and this call hands over the last byte. The
    // answer is still More, as the end is reported by the call after it. An odd length would leave
    // one byte over and break the sequence.
    EXPECT_EQ(reader->UnzipToMemory(1, buffer.data(), half, &got), ArchiveResult::More);
    EXPECT_EQ(reader->UnzipToMemory(1, buffer.data(), half, &got), ArchiveResult::Ok);
    EXPECT_EQ(got, 0u);

    // An empty member ends at once; a lookup in between restarts a member from its beginning.
    EXPECT_EQ(reader->UnzipToMemory(5, buffer.data(), half, &got), ArchiveResult::Ok);
    EXPECT_EQ(reader->UnzipToMemory(1, buffer.data(), 10, &got), ArchiveResult::More);
    ArchiveEntry entry;
    ASSERT_EQ(reader->GetEntry(0, &entry), ArchiveResult::Ok);
    EXPECT_EQ(reader->UnzipToMemory(1, buffer.data(), 10, &got), ArchiveResult::More);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 10), f.text.substr(0, 10));

    // The archive has seven members, so 7 is the first index past the end.
    EXPECT_EQ(reader->UnzipToMemory(7, buffer.data(), 10), ArchiveResult::BadArgs);
    EXPECT_EQ(reader->UnzipToMemory(-1, buffer.data(), 10), ArchiveResult::BadArgs);
    EXPECT_EQ(reader->UnzipToMemory(0, nullptr, 10), ArchiveResult::BadArgs);
    EXPECT_EQ(reader->Close(), ArchiveResult::Ok);
    // The object outlives its Close, and from here on every operation must answer BadArgs.
    EXPECT_EQ(reader->Close(), ArchiveResult::BadArgs);
    EXPECT_EQ(reader->GetEntry(0, &entry), ArchiveResult::BadArgs);
    EXPECT_EQ(reader->Find("text.txt", true, nullptr, nullptr), ArchiveResult::BadArgs);
    EXPECT_EQ(reader->UnzipToMemory(0, buffer.data(), 10), ArchiveResult::BadArgs);
    // The target's directory does not exist either, so BadArgs shows that the closed state takes
    // precedence over the NoFile a bad path would give.
    EXPECT_EQ(reader->UnzipToFile(0, "/nonexistent/x"), ArchiveResult::BadArgs);
}

// A file archive is read through a buffer; its central directory of 200 long names spans many
// buffers. Members found and read in a scattered order (each lookup walks the directory from its
// start, each read seeks to a member's data) must come out as the same archive read from memory.
TEST_F(Zip, ScatteredReadsOfAFileMatchTheSameArchiveInMemory) {
    const ScratchDir dir;
    const std::string path = dir / "many.zip";
    const std::string script = std::string(BONKO_SOURCE_DIR) + "/tests/archive/make_zips.py";
    ASSERT_EQ(test::Run("python3 '" + script + "' many '" + path + "'"), 0);
    // Declared before the memory reader, so these bytes are destroyed after it.
    const std::string bytes = ReadFile(path);
    ArchiveResult result = ArchiveResult::BadArgs;
    auto memory =
        ZipReader::OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &result);
    ASSERT_TRUE(memory);
    auto file = OpenOk(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->count(), 200);
    for (int k = 0; k < 200; ++k) {
        const int i = (k * 77) % 200;  // 77 is prime to 200: every member once, far apart
        char name[64];
        // The number is padded to three digits to match the stored names; i is also the member's
        // index, as the checks below confirm.
        std::snprintf(name, sizeof name, "member-%03d-of-the-quarterly-office-report.bin", i);
        int32_t fromFile = -1, fromMemory = -1;
        ASSERT_EQ(file->Find(name, false, &fromFile, nullptr), ArchiveResult::Ok) << name;
        ASSERT_EQ(memory->Find(name, false, &fromMemory, nullptr), ArchiveResult::Ok) << name;
        EXPECT_EQ(fromFile, i);
        EXPECT_EQ(fromMemory, i);
        std::string a, b;
        EXPECT_EQ(ReadAll(*file, i, 3000, a), ArchiveResult::Ok) << name;
        EXPECT_EQ(ReadAll(*memory, i, 3000, b), ArchiveResult::Ok) << name;
        ASSERT_EQ(a, b) << name;
        // Agreement between the two readers could hide a shared error, so the size is also worked
        // out independently: member 21 has 20937 % 20011 = 926 bytes.
        ASSERT_EQ(a.size(), size_t((i * 997) % 20011)) << name;
        // Member 0 has size 0, and calling back() on an empty string is undefined.
        if (!a.empty()) {
            // The last byte depends on both the member and its offset. Member 1 has 997 bytes, so
            // its last is (7 + 996 * 13) % 251 = 154.
            EXPECT_EQ(uint8_t(a.back()), (i * 7 + (a.size() - 1) * 13) % 251) << name;
        }
    }
}

TEST_F(Zip, OpeningFilesAndMemory) {
    const auto& f = Fixtures();
    // Starts as Ok so that each failing open must overwrite it.
    ArchiveResult result = ArchiveResult::Ok;
    EXPECT_EQ(ZipReader::Open(f.dir / "missing.zip", &result), nullptr);
    EXPECT_EQ(result, ArchiveResult::NoFile);
    EXPECT_EQ(ZipReader::Open(f.dir.path(), &result), nullptr);  // a directory
    EXPECT_EQ(result, ArchiveResult::NoFile);
    // The file exists and can be read but is no ZIP archive, hence Corrupt and not NoFile.
    EXPECT_EQ(ZipReader::Open(f.dir / "src/text.txt", &result), nullptr);
    EXPECT_EQ(result, ArchiveResult::Corrupt);
    // No bytes at all count as a damaged archive, not as a bad argument.
    EXPECT_EQ(ZipReader::OpenMemory(nullptr, 0, &result), nullptr);
    EXPECT_EQ(result, ArchiveResult::Corrupt);

    const std::string bytes = ReadFile(f.toolsZip);
    auto reader =
        ZipReader::OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &result);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->count(), 7);
    std::string out;
    EXPECT_EQ(ReadAll(*reader, 1, 4096, out), ArchiveResult::Ok);
    EXPECT_EQ(out, f.text);
}

TEST_F(Zip, ExtractionWritesExactFilesWithTimesAndAttributes) {
    const auto& f = Fixtures();
    ScratchDir out;
    auto reader = OpenOk(f.toolsZip);
    ASSERT_EQ(reader->UnzipToFile(1, out / "text.txt"), ArchiveResult::Ok);
    EXPECT_EQ(ReadFile(out / "text.txt"), f.text);
    struct stat st {};
    ASSERT_EQ(::stat((out / "text.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, f.textTime);
    // 0200 is the owner's write permission, which a member without the read-only attribute must
    // keep.
    EXPECT_NE(st.st_mode & 0200, 0u);
    ASSERT_EQ(reader->UnzipToFile(0, out / "text.txt"), ArchiveResult::Ok);  // replaces
    EXPECT_EQ(ReadFile(out / "text.txt"), f.stored);
    // A member without data must still create its file.
    ASSERT_EQ(reader->UnzipToFile(5, out / "empty"), ArchiveResult::Ok);
    EXPECT_EQ(ReadFile(out / "empty"), "");

    auto dos = OpenOk(f.dosZip);
    ASSERT_EQ(dos->UnzipToFile(0, out / "dos.txt"), ArchiveResult::Ok);
    EXPECT_EQ(ModeOf(out / "dos.txt") & 0222, 0u);  // a DOS-made member is read-only
    EXPECT_EQ(ReadFile(out / "dos.txt").size(), 920u);
    ASSERT_EQ(dos->UnzipToFile(0, out / "dos.txt"), ArchiveResult::Ok);  // and can be replaced
    ASSERT_EQ(dos->UnzipToFile(4, out / "unixro.txt"), ArchiveResult::Ok);
    EXPECT_EQ(ModeOf(out / "unixro.txt") & 0222, 0u);
    // The exact list shows that replacing files left nothing extra behind, and that the files
    // whose modes were checked do exist.
    EXPECT_EQ(Names(out.path()), (std::vector<std::string>{"dos.txt", "empty", "text.txt", "unixro.txt"}));
}

TEST_F(Zip, RelativeTargetsAndDirectoryMembersLieUnderTheRoot) {
    const auto& f = Fixtures();
    ScratchDir root;
    auto reader = OpenOk(f.toolsZip);
    // Relative targets are resolved against this directory, not the process's working directory.
    reader->SetRoot(root.path());
    // The missing directories a and a/b are made on the way.
    ASSERT_EQ(reader->UnzipToFile(4, "a/b/clip.ogg"), ArchiveResult::Ok);
    EXPECT_EQ(ReadFile(root / "a/b/clip.ogg"), f.ouch);
    // Backslashes separate path components just as slashes do.
    ASSERT_EQ(reader->UnzipToFile(4, "c\\d\\clip.ogg"), ArchiveResult::Ok);
    EXPECT_EQ(ReadFile(root / "c/d/clip.ogg"), f.ouch);
    // For a directory member with a relative target, the directory made takes the member's own
    // name and the target name goes unused.
    ASSERT_EQ(reader->UnzipToFile(2, "ignored"), ArchiveResult::Ok);  // the directory member
    EXPECT_TRUE(platform::IsRealDirectory(root / "dir"));
    EXPECT_FALSE(platform::EntryExists(root / "ignored"));

    // An absolute target makes no directories, nor does a directory member sent to one.
    EXPECT_EQ(reader->UnzipToFile(4, root / "x/y/clip.ogg"), ArchiveResult::NoFile);
    EXPECT_FALSE(platform::EntryExists(root / "x"));
    EXPECT_EQ(reader->UnzipToFile(2, root / "wanted.ogg"), ArchiveResult::NoFile);
    EXPECT_FALSE(platform::EntryExists(root / "wanted.ogg"));

    // A symbolic link is gone through neither at the target nor on the way to it.
    ScratchDir elsewhere;
    ASSERT_TRUE(test::WriteFile(elsewhere / "victim", "precious"));
    ASSERT_EQ(::symlink((elsewhere / "victim").c_str(), (root / "link.ogg").c_str()), 0);
    // The link itself is replaced by a regular file. Writing through it would have overwritten the
    // victim, which is checked further down.
    ASSERT_EQ(reader->UnzipToFile(4, root / "link.ogg"), ArchiveResult::Ok);
    EXPECT_TRUE(platform::IsRegularFile(root / "link.ogg"));
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (root / "away").c_str()), 0);
    // A link in the middle of the path is refused, both when the file would land directly behind
    // it and when a further directory would have to be made there.
    EXPECT_EQ(reader->UnzipToFile(4, "away/clip.ogg"), ArchiveResult::NoFile);
    EXPECT_EQ(reader->UnzipToFile(4, "away/deeper/clip.ogg"), ArchiveResult::NoFile);
    EXPECT_EQ(ReadFile(elsewhere / "victim"), "precious");
    EXPECT_FALSE(platform::EntryExists(elsewhere / "clip.ogg"));
    EXPECT_FALSE(platform::EntryExists(elsewhere / "deeper"));

    // Mixed separators and a trailing one are accepted, and each level is created.
    EXPECT_TRUE(MakeDirectories(root.path(), "m/n\\o/"));
    EXPECT_TRUE(platform::IsRealDirectory(root / "m/n/o"));
    // An empty path leaves nothing to make and counts as success.
    EXPECT_TRUE(MakeDirectories(root.path(), ""));
    // Resolved, this path would end beside the root, so parent components are refused, as is the
    // absolute path below.
    EXPECT_FALSE(MakeDirectories(root.path(), "m/../../out"));
    EXPECT_FALSE(MakeDirectories(root.path(), "/abs"));
}

TEST_F(Zip, HostileNamesNeverLeaveTheRoot) {
    ScratchDir outer;
    // The root sits one level inside the scratch directory, so a file written one level too high
    // would appear in the listing at the end.
    const std::string root = outer / "root/";
    ASSERT_TRUE(platform::MakeDirectory(root));
    auto reader = OpenOk(Fixtures().hostileZip);
    reader->SetRoot(root);
    ArchiveEntry entry;
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(reader->GetEntry(i, &entry), ArchiveResult::Ok);
        // Each member's stored name is passed as its own target, and the refusal comes from the
        // path, since GetEntry accepts the member.
        EXPECT_EQ(reader->UnzipToFile(i, entry.name), ArchiveResult::NoFile) << entry.name;
    }
    EXPECT_EQ(reader->GetEntry(3, &entry), ArchiveResult::Corrupt);  // a 300-byte name is not cut
    EXPECT_EQ(reader->UnzipToFile(3, "long"), ArchiveResult::Corrupt);
    std::vector<uint8_t> buffer(64);
    // Reading to memory reports a member that cannot be opened as InflateFailed, whereas
    // extraction passes on the more exact Corrupt.
    EXPECT_EQ(reader->UnzipToMemory(3, buffer.data(), buffer.size()), ArchiveResult::InflateFailed);
    EXPECT_EQ(reader->Find(std::string(255, 'x'), true, nullptr, nullptr), ArchiveResult::NotFound);
    // The overlong member does not stop the one after it from being extracted.
    EXPECT_EQ(reader->UnzipToFile(4, "ok.txt"), ArchiveResult::Ok);
    EXPECT_EQ(ReadFile(root + "ok.txt"), "fine");
    // A harmless member with a climbing target is refused too: root/sub/../../ok.txt would land in
    // the outer directory.
    EXPECT_EQ(reader->UnzipToFile(4, "sub/../../ok.txt"), ArchiveResult::NoFile);

    platform::DirectoryListing listing;
    ASSERT_TRUE(listing.Open(outer.path()));
    platform::DirectoryEntry e;
    std::vector<std::string> names;
    while (listing.Next(e))
        names.push_back(e.name);
    EXPECT_EQ(names, std::vector<std::string>{"root"});
}

// One damage to pair.zip (member 0 text.txt deflated, member 1 stored.bin stored) and what each
// operation on the damaged member answers.
struct Damage {
    const char* what;
    int member;
    std::function<void(ZipBytes&)> apply;
    // Expected answers of GetEntry, of a whole read to memory and of extraction to a file, in that
    // order.
    ArchiveResult entry, memory, file;
};

TEST_F(Zip, DamagedMembersGiveTheirClearFailure) {
    using R = ArchiveResult;
    using namespace test;
    // Damage that shows in the headers is already reported by GetEntry, and extraction repeats
    // that answer. Damage that shows only in the data passes GetEntry and makes extraction fail
    // with WriteFailed. Reading to memory gives InflateFailed in every row.
    const std::vector<Damage> damages = {
        {"bad CRC, deflated", 0,
         [](ZipBytes& z) {
             // Both copies of the CRC are changed alike, because a mismatch between the two
             // headers is caught earlier, as the "local CRC differs" row shows.
             z.SetBoth(0, kCentralCrc, kLocalCrc, 4, z.Get(z.Central(0) + kCentralCrc, 4) ^ 1);
         },
         R::Ok, R::InflateFailed, R::WriteFailed},
        {"flipped stored byte", 1, [](ZipBytes& z) { z.bytes[z.Data(1) + 100] ^= 0x40; }, R::Ok,
         R::InflateFailed, R::WriteFailed},
        {"garbage deflate data", 0, [](ZipBytes& z) { std::memset(z.bytes.data() + z.Data(0), 0xff, 16); },
         R::Ok, R::InflateFailed, R::WriteFailed},
        {"declared size too large", 0,
         [](ZipBytes& z) {
             // The headers now promise 11190 bytes while the data inflates to 11090, so the stream
             // ends too soon.
             z.SetBoth(0, kCentralUncompressed, kLocalUncompressed, 4,
                       z.Get(z.Central(0) + kCentralUncompressed, 4) + 100);
         },
         R::Ok, R::InflateFailed, R::WriteFailed},
        {"declared size too small", 0,
         [](ZipBytes& z) {
             // The reverse case: 10990 bytes are promised and the data holds 100 more.
             z.SetBoth(0, kCentralUncompressed, kLocalUncompressed, 4,
                       z.Get(z.Central(0) + kCentralUncompressed, 4) - 100);
         },
         R::Ok, R::InflateFailed, R::WriteFailed},
        {"stored size too large", 1,
         [](ZipBytes& z) { z.SetBoth(1, kCentralUncompressed, kLocalUncompressed, 4, 5000); }, R::Ok,
         R::InflateFailed, R::WriteFailed},
        {"local CRC differs", 0, [](ZipBytes& z) { z.Set(z.Local(0) + kLocalCrc, 4, 0x12345678); },
         R::Corrupt, R::InflateFailed, R::Corrupt},
        {"local method differs", 1, [](ZipBytes& z) { z.Set(z.Local(1) + kLocalMethod, 2, 8); }, R::Corrupt,
         R::InflateFailed, R::Corrupt},
        {"local signature broken", 1, [](ZipBytes& z) { z.bytes[z.Local(1) + kLocalSignature + 2] = 9; },
         R::Corrupt, R::InflateFailed, R::Corrupt},
        {"encrypted flag", 0, [](ZipBytes& z) { z.SetBoth(0, kCentralFlags, kLocalFlags, 2, 1); }, R::Corrupt,
         R::InflateFailed, R::Corrupt},
        {"100 MiB declared", 0,
         [](ZipBytes& z) { z.SetBoth(0, kCentralUncompressed, kLocalUncompressed, 4, 100u << 20); },
         R::Corrupt, R::InflateFailed, R::Corrupt},
        {"local extra field past the end", 1,
         [](ZipBytes& z) { z.Set(z.Local(1) + kLocalExtraLength, 2, 0xffff); }, R::ReadFailed,
         R::InflateFailed, R::ReadFailed},
    };
    const auto& f = Fixtures();
    const ZipBytes pristine{ReadFile(f.pairZip)};
    ScratchDir out;
    for (const Damage& d : damages) {
        // Each damage starts from a fresh copy, so the patches never add up.
        ZipBytes z = pristine;
        d.apply(z);
        ArchiveResult result;
        auto reader =
            ZipReader::OpenMemory(reinterpret_cast<const uint8_t*>(z.bytes.data()), z.bytes.size(), &result);
        // Opening must succeed in every case, since the patches leave the end record alone and the
        // fault belongs to one member.
        ASSERT_TRUE(reader) << d.what;
        ArchiveEntry entry;
        EXPECT_EQ(reader->GetEntry(d.member, &entry), d.entry) << d.what;
        std::string data;
        // The piece is larger than either undamaged member, 11090 and 3000 bytes, so one call has
        // room for all the content.
        EXPECT_EQ(ReadAll(*reader, d.member, 100000, data), d.memory) << d.what;
        EXPECT_EQ(reader->UnzipToFile(d.member, out / "target"), d.file) << d.what;
        EXPECT_FALSE(platform::EntryExists(out / "target")) << d.what;
        // A file already at the target outlives a failed extraction, and nothing else is left.
        ASSERT_TRUE(test::WriteFile(out / "kept", "precious"));
        EXPECT_EQ(reader->UnzipToFile(d.member, out / "kept"), d.file) << d.what;
        EXPECT_EQ(ReadFile(out / "kept"), "precious") << d.what;
        EXPECT_EQ(Names(out.path()), std::vector<std::string>{"kept"}) << d.what;
        // The other member is untouched by the damage.
        const int other = 1 - d.member;
        EXPECT_EQ(ReadAll(*reader, other, 100000, data), ArchiveResult::Ok) << d.what;
        EXPECT_EQ(data, other == 0 ? f.text : f.stored) << d.what;
    }
}

TEST_F(Zip, TruncatedArchivesDoNotOpen) {
    // minizip reads past the end as zeros unless told otherwise; a cut end record must not open as
    // an empty archive.
    const std::string bytes = ReadFile(Fixtures().pairZip);
    // The loop runs from no bytes to one byte short of the whole, so every proper prefix is tried
    // and the intact archive is left out.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ArchiveResult result;
        auto reader = ZipReader::OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), cut, &result);
        EXPECT_FALSE(reader) << cut;
        EXPECT_EQ(result, ArchiveResult::Corrupt) << cut;
    }
}

}  // namespace
}  // namespace bonko
