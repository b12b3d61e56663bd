// Archives for the archive tests, made at run time by Info-ZIP zip and Python's zipfile, and the
// byte patches that damage them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace bonko::test {

struct ZipFixtures {
    ScratchDir dir;
    std::string stored = PatternBytes(3000, 7);  // stored.bin, kept uncompressed (zip -0)
    std::string text;                            // text.txt, deflated, with a fixed time
    std::string inner = "inside a directory\n";  // dir/inner.txt
    std::string ouch = "OggS pretend clip";      // ouch1.ogg
    std::string accented = "non-ASCII name";     // é.txt
    std::string toolsZip, dosZip, hostileZip, pairZip;
    time_t textTime = 0;
    bool ok = false;
};

inline void BuildFixtures(ZipFixtures* f) {
    for (int i = 0; i < 400; ++i)
        f->text += "line " + std::to_string(i) + " of the office memo\n";
    const std::string src = f->dir / "src/";
    bool ok = Run("mkdir -p '" + src + "dir'") == 0;
    ok = ok && WriteFile(src + "stored.bin", f->stored) && WriteFile(src + "text.txt", f->text) &&
         WriteFile(src + "dir/inner.txt", f->inner) && WriteFile(src + "ouch1.ogg", f->ouch) &&
         WriteFile(src + "empty.txt", "") && WriteFile(src + "\xc3\xa9.txt", f->accented);
    ok = ok && Run("touch -d '2005-06-07 08:09:10' '" + src + "text.txt'") == 0;
    f->toolsZip = f->dir / "tools.zip";
    f->pairZip = f->dir / "pair.zip";
    f->dosZip = f->dir / "dos.zip";
    f->hostileZip = f->dir / "hostile.zip";
    const std::string cd = "cd '" + src + "' && ";
    ok = ok && Run(cd + "zip -q -0 ../tools.zip stored.bin") == 0;
    ok = ok &&
         Run(cd + "zip -q ../tools.zip text.txt dir dir/inner.txt ouch1.ogg empty.txt \xc3\xa9.txt") == 0;
    ok = ok && Run(cd + "zip -q ../pair.zip text.txt && zip -q -0 ../pair.zip stored.bin") == 0;
    const std::string script = std::string(BONKO_SOURCE_DIR) + "/tests/archive/make_zips.py";
    ok = ok && Run("python3 '" + script + "' dos '" + f->dosZip + "'") == 0;
    ok = ok && Run("python3 '" + script + "' hostile '" + f->hostileZip + "'") == 0;
    struct stat st {};
    ok = ok && ::stat((src + "text.txt").c_str(), &st) == 0;
    f->textTime = st.st_mtime;
    f->ok = ok;
}

// Built once per test program, removed at its exit.
inline const ZipFixtures& Fixtures() {
    static ZipFixtures fixtures;
    static const bool built = (BuildFixtures(&fixtures), true);
    (void)built;
    return fixtures;
}

// Little-endian fields of a ZIP archive held in memory.
struct ZipBytes {
    std::string bytes;

    uint32_t Get(size_t at, int width) const {
        uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = v << 8 | uint8_t(bytes[at + size_t(i)]);
        return v;
    }
    void Set(size_t at, int width, uint32_t v) {
        for (int i = 0; i < width; ++i)
            bytes[at + size_t(i)] = char(v >> (8 * i));
    }
    // Offset of member `index`'s central-directory record.
    size_t Central(int index) const {
        const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
        size_t at = Get(end + 16, 4);
        for (int i = 0; i < index; ++i)
            at += 46 + Get(at + 28, 2) + Get(at + 30, 2) + Get(at + 32, 2);
        return at;
    }
    size_t Local(int index) const { return Get(Central(index) + 42, 4); }
    size_t Data(int index) const {
        const size_t local = Local(index);
        return local + 30 + Get(local + 26, 2) + Get(local + 28, 2);
    }
    // Sets a field that both the central record and the local header hold.
    void SetBoth(int index, size_t centralOffset, size_t localOffset, int width, uint32_t v) {
        const size_t local = Local(index);
        Set(Central(index) + centralOffset, width, v);
        Set(local + localOffset, width, v);
    }
};

// Field offsets inside the two records.
inline constexpr size_t kCentralFlags = 8, kCentralCrc = 16, kCentralUncompressed = 24;
inline constexpr size_t kLocalSignature = 0, kLocalFlags = 6, kLocalMethod = 8, kLocalCrc = 14,
                        kLocalUncompressed = 22, kLocalExtraLength = 28;

}  // namespace bonko::test
