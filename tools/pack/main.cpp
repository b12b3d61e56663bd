// bonko-pack: writes a ZIP archive whose bytes depend only on the members given: fixed order,
// fixed time stamp, fixed attributes, no extra fields. Used to make Art.dat and Sounds.dat.
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every member is stamped 2000-01-01 00:00, as made on Unix with mode 0644, so that an unpacked
// file is writable (a member without the owner-write bit is extracted read-only).
constexpr uLong kUnixRegular0644 = 0100644ul << 16;
// The high byte, 3, names Unix as the host system, which tells an unpacker to read the upper 16
// bits of the external attributes as a file mode. The low byte, 20, is ZIP version 2.0.
constexpr int kMadeByUnix = 3 << 8 | 20;

int Usage() {
    std::fprintf(stderr,
                 "usage: bonko-pack OUT.zip [--store] NAME=FILE... \n"
                 "  members are stored in the order given; --store keeps the following ones\n"
                 "  uncompressed (already compressed data), --deflate switches back\n");
    return 2;
}

// Reads the whole file into memory. An empty file succeeds with no bytes; a file that cannot be
// opened returns false and leaves `bytes` as it was.
bool ReadFile(const std::string& path, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string out = argv[1];
    // The archive grows under this name next to OUT and is renamed at the end, so a failed run
    // leaves an earlier OUT untouched.
    const std::string partial = out + ".partial";
    zipFile zip = zipOpen(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        std::fprintf(stderr, "bonko-pack: cannot create %s\n", partial.c_str());
        return 1;
    }
    bool store = false;
    bool ok = true;
    for (int i = 2; i < argc && ok; ++i) {
        if (!std::strcmp(argv[i], "--store")) {
            store = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--deflate")) {
            store = false;
            continue;
        }
        const std::string arg = argv[i];
        // Splits at the first '=', so a path may contain one but a member name cannot: "a=b=c"
        // stores file "b=c" as "a".
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            zipClose(zip, nullptr);
            std::remove(partial.c_str());
            return Usage();
        }
        const std::string name = arg.substr(0, eq), path = arg.substr(eq + 1);
        std::vector<char> bytes;
        if (!ReadFile(path, bytes)) {
            std::fprintf(stderr, "bonko-pack: cannot read %s\n", path.c_str());
            ok = false;
            break;
        }
        zip_fileinfo info{};
        // The month counts from zero, so the zeroed `info` already means January, midnight.
        info.tmz_date.tm_year = 2000;
        info.tmz_date.tm_mday = 1;
        info.external_fa = kUnixRegular0644;
        const int method = store ? 0 : Z_DEFLATED;
        // The chain stops at the first failing step. Negative window bits select raw deflate,
        // without the zlib header, as ZIP members require.
        ok = zipOpenNewFileInZip4(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                  Z_BEST_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                  nullptr, 0, kMadeByUnix, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) std::fprintf(stderr, "bonko-pack: cannot add %s\n", name.c_str());
    }
    // zipClose stands first so that it runs even after a failure; it also writes the central
    // directory, so its own failure counts.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok || std::rename(partial.c_str(), out.c_str()) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "bonko-pack: %s not written\n", out.c_str());
        return 1;
    }
    return 0;
}
