// bonko-asset list / extract: the members of an asset archive as the game sees them.
#include <cinttypes>
#include <cstdio>
#include <span>
#include <string>

#include "archive/zip_reader.h"
#include "tools/asset/command.h"

namespace bonko::tool {
namespace {

// Lists the members of a ZIP archive or extracts one of them to a file. Both commands check their
// argument count, open the archive through OpenArchive and stop at the first error. Messages go to
// stderr and the listing to stdout, so the rows can be piped on. Exit status is 2 for wrong usage
// and 1 for a reported failure.
int Fail(const char* what, const char* detail, ArchiveResult result) {
    std::fprintf(stderr, "bonko-asset: %s: %s (%s)\n", what, detail, ArchiveResultName(result));
    return 1;
}

// Prints the reason itself when it returns null, so callers just return 1 without another message.
std::unique_ptr<ZipReader> OpenArchive(const char* path, ArchiveResult& result) {
    std::unique_ptr<ZipReader> reader = ZipReader::Open(path, &result);
    if (!reader) Fail(path, result == ArchiveResult::NoFile ? "cannot open" : "not a ZIP archive", result);
    return reader;
}

// The stored name with control bytes as \xNN, so that each member stays one line of one row.
std::string Printable(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the `< 0x20` test;
        // the cast keeps UTF-8 names unescaped.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            // Room for the backslash, the x, two hex digits and the terminating zero. A tab, which
            // separates the columns of the list, becomes \x09.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

int RunList(std::span<char* const> args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: bonko-asset list ARCHIVE\n");
        return 2;
    }
    ArchiveResult result;
    std::unique_ptr<ZipReader> reader = OpenArchive(args[0], result);
    if (!reader) return 1;
    ArchiveEntry entry;
    for (int32_t i = 0; i < reader->count(); ++i) {
        result = reader->GetEntry(i, &entry);
        // Rows already printed stay on stdout; the exit status tells that the list is incomplete.
        if (result != ArchiveResult::Ok) {
            const std::string detail = "member " + std::to_string(i) + " is damaged";
            return Fail(args[0], detail.c_str(), result);
        }
        std::printf("%" PRId32 "\t%s\t%" PRId32 "\t%" PRId32 "\t0x%" PRIx32 "\n", entry.index,
                    Printable(entry.name).c_str(), entry.compressedSize, entry.uncompressedSize,
                    entry.attributes);
    }
    return 0;
}

int RunExtract(std::span<char* const> args) {
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bonko-asset extract ARCHIVE NAME OUT\n");
        return 2;
    }
    ArchiveResult result;
    std::unique_ptr<ZipReader> reader = OpenArchive(args[0], result);
    if (!reader) return 1;
    int32_t index = -1;
    // `index` is used only after Ok, so the -1 never reaches UnzipToFile.
    result = reader->Find(args[1], true, &index, nullptr);
    if (result != ArchiveResult::Ok) return Fail(args[1], "no such member", result);
    result = reader->UnzipToFile(index, args[2]);
    // Here NoFile concerns the output path, while in OpenArchive it concerns the archive. It has
    // to be tested before the general case, which would blame the member.
    if (result == ArchiveResult::NoFile) return Fail(args[2], "cannot create", result);
    if (result != ArchiveResult::Ok) return Fail(args[1], "member is damaged", result);
    return 0;
}

}  // namespace bonko::tool
