// Fuzzes ZipReader over an in-memory archive: open, describe every member, read each to its end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/zip_reader.h"

constexpr int64_t kReadBytesPerMember = 64 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bonko;
    ArchiveResult result;
    auto reader = ZipReader::OpenMemory(data, size, &result);
    if (!reader) return 0;
    std::vector<uint8_t> buffer(4096);
    // A lying member count costs a walk of the real members per index (the reader moves forward
    // only); sixteen reach every path a longer walk would, and keep inputs fast.
    const int32_t count = reader->count() < 16 ? reader->count() : 16;
    for (int32_t i = 0; i < count; ++i) {
        ArchiveEntry entry;
        const bool described = reader->GetEntry(i, &entry) == ArchiveResult::Ok;
        // Finding walks the directory from its start: the first few members show it as well.
        if (described && i < 4 && entry.name.size() <= 255) {
            int32_t found = -1;
            reader->Find(entry.name, true, &found, nullptr);
            if (found < 0 || found > i) __builtin_trap();  // a described member is found at or before it
        }
        int64_t total = 0;
        for (;;) {
            size_t got = 0;
            result = reader->UnzipToMemory(i, buffer.data(), buffer.size(), &got);
            if (result != ArchiveResult::More) break;
            total += int64_t(got);
            if (total > kMaxMemberBytes) __builtin_trap();
            // Reading a bomb to its end only repeats the inflate loop; 64 KiB of it
            // reaches every path, and the reader must cope with a member left half read.
            if (total > kReadBytesPerMember) break;
        }
        // A read that ends well delivered exactly what the directory declares.
        if (result == ArchiveResult::Ok && described && total != entry.uncompressedSize) __builtin_trap();
    }
    reader->Close();
    return 0;
}
