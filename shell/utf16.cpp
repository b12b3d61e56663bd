// UTF-8 <-> UTF-16LE for the stored "Path" value, with undecodable bytes carried as lone low surrogates.
#include "shell/utf16.h"

namespace bonko {
namespace {

// Encoding walks the directory one UTF-8 sequence at a time: a valid sequence becomes one unit or
// a surrogate pair, a byte that starts none becomes a lone low surrogate, and decoding undoes each
// case. The exact round trip rests on Utf8Sequence being strict, since whatever it refuses is
// carried as single bytes.
void AppendUnit(std::string& out, uint32_t unit) {
    out += char(unit & 0xff);
    out += char(unit >> 8);
}

// Length of the valid UTF-8 sequence at s[i] and its code point, or 0 when it is not one.
size_t Utf8Sequence(std::string_view s, size_t i, uint32_t& codePoint) {
    const uint8_t b = uint8_t(s[i]);
    size_t length;
    uint32_t minimum;
    if (b < 0x80) {
        codePoint = b;
        return 1;
    } else if ((b & 0xe0) == 0xc0) {
        length = 2, minimum = 0x80, codePoint = b & 0x1f;
    } else if ((b & 0xf0) == 0xe0) {
        length = 3, minimum = 0x800, codePoint = b & 0x0f;
    } else if ((b & 0xf8) == 0xf0) {
        length = 4, minimum = 0x10000, codePoint = b & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t c = uint8_t(s[i + k]);
        if ((c & 0xc0) != 0x80) return 0;
        codePoint = codePoint << 6 | (c & 0x3f);
    }
    // Overlong forms must fail here: C0 AF would give 0x2F and come back as the single byte 2F.
    // Encoded surrogates must too: ED B2 80 gives 0xDC80, which the decoder would turn into the
    // lone byte 80.
    if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
    return length;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | cp >> 6);
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | cp >> 12);
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | cp >> 18);
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

}  // namespace

std::string EncodePathValue(std::string_view directory) {
    std::string out;
    out.reserve(directory.size() * 2);
    for (size_t i = 0; i < directory.size();) {
        uint32_t cp;
        const size_t length = Utf8Sequence(directory, i, cp);
        if (length == 0) {
            // Bytes below 0x80 always form a sequence, so the unit lies in 0xDC80..0xDCFF. Only
            // one byte is consumed, as the next may start a valid sequence.
            AppendUnit(out, 0xdc00 + uint8_t(directory[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction and becomes the units D83D DE00.
            AppendUnit(out, 0xd800 + ((cp - 0x10000) >> 10));
            AppendUnit(out, 0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            AppendUnit(out, cp);
        }
        i += length;
    }
    return out;
}

bool DecodePathValue(const uint8_t* data, size_t size, std::string& directory) {
    directory.clear();
    // An odd last byte is ignored.
    const size_t units = size / 2;
    auto unitAt = [&](size_t k) { return uint32_t(data[2 * k]) | uint32_t(data[2 * k + 1]) << 8; };
    for (size_t k = 0; k < units; ++k) {
        const uint32_t unit = unitAt(k);
        if (unit == 0) break;
        if (unit >= 0xd800 && unit <= 0xdbff && k + 1 < units) {
            const uint32_t low = unitAt(k + 1);
            if (low >= 0xdc00 && low <= 0xdfff) {
                AppendUtf8(directory, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                ++k;
                continue;
            }
        }
        // Tested after the pair check, so the low half of a real pair is not taken for a raw byte.
        if (unit >= 0xdc80 && unit <= 0xdcff) {
            directory += char(unit - 0xdc00);
            continue;
        }
        // On this failure the output keeps what was decoded so far.
        if (unit >= 0xd800 && unit <= 0xdfff) return false;
        AppendUtf8(directory, unit);
    }
    return true;
}

}  // namespace bonko
