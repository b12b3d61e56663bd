// Minimal PNG writer (signature, IHDR, one IDAT of filter-0 rows, IEND) and the reader of the same
// kind of file.
#include "tools/asset/png.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bonko::tool {
namespace {

// Turns RGB pixels into a PNG and back, with zlib doing the compression and checksums. Writing
// builds the whole file in memory through Chunk and Put32 before opening the output. Reading goes
// from ReadPng, which loads a file of bounded size, to DecodePng, which walks the chunks, inflates
// the image data into one buffer sized from the header, and hands it to Unfilter before the filter
// bytes are stripped. A failure on the reading side leaves its reason in `error`.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG integers are big-endian: the top byte goes out first, so 258 becomes 0, 0, 1, 2.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The length counts the data alone, while the checksum covers the type and the data; `start`
// therefore marks the place just after the length.
void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    Put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// Returns false so that callers can set the reason and leave in one statement.
bool Fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// Picks whichever of left, above and upper-left is nearest to a + b - c; ties go to a, then b, and
// the format fixes that order. With a = 10, b = 20, c = 15 the estimate is 15, so c is returned.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the row filters in place; `raw` holds height rows of 1 filter byte and `rowBytes` bytes.
bool Unfilter(std::vector<uint8_t>& raw, size_t rowBytes, int height, std::string& error) {
    constexpr size_t bpp = 3;
    const size_t stride = rowBytes + 1;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + size_t(y) * stride;
        // Points past the filter byte of the row above. That row is already restored because rows
        // go top to bottom, and the filters need restored values.
        const uint8_t* prior = y > 0 ? row - stride + 1 : nullptr;
        const uint8_t filter = row[0];
        uint8_t* px = row + 1;
        for (size_t i = 0; i < rowBytes; ++i) {
            // Neighbours outside the image count as 0; `a` sits one whole pixel back, so red is
            // predicted from red.
            const int a = i >= bpp ? px[i - bpp] : 0, b = prior ? prior[i] : 0,
                      c = prior && i >= bpp ? prior[i - bpp] : 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
                    px[i] = uint8_t(px[i] + a);
                    break;
                case 2:
                    px[i] = uint8_t(px[i] + b);
                    break;
                case 3:
                    px[i] = uint8_t(px[i] + (a + b) / 2);
                    break;
                case 4:
                    px[i] = uint8_t(px[i] + Paeth(a, b, c));
                    break;
                default:
                    return Fail(error, "row " + std::to_string(y) + " has an unknown filter " +
                                           std::to_string(filter));
            }
        }
    }
    return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // The filter byte that starts each row; 0 leaves the row's bytes as they are.
        raw.push_back(0);
        const auto row = rgb.begin() + long(size_t(y) * size_t(width) * 3);
        raw.insert(raw.end(), row, row + long(width) * 3);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    // `packedSize` goes in as the room available and comes back as the bytes used, hence the
    // resize after it.
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter choice, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

bool DecodePng(const uint8_t* data, size_t size, PngImage& image, std::string& error) {
    // Cleared first and filled only after the last check, so a refused file leaves an empty image.
    image = {};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return Fail(error, "not a PNG file");
    size_t at = 8;
    bool haveHeader = false, ended = false;
    int width = 0, height = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> raw;
    z_stream z{};
    bool inflating = false, inflated = false;
    // Frees zlib's state on each way out of the function. It holds references, so it sees
    // `inflating` as it stands at that moment, and does nothing if inflateInit was not reached or
    // did not succeed.
    struct Closer {
        z_stream& z;
        bool& open;
        ~Closer() {
            if (open) inflateEnd(&z);
        }
    } closer{z, inflating};

    while (!ended) {
        // A chunk takes at least 12 bytes: length, type and checksum. `at` never passes `size`,
        // and comparing by subtraction keeps a huge `length` from overflowing.
        if (size - at < 12) return Fail(error, "the file ends inside a chunk");
        const uint32_t length = Get32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) return Fail(error, "the file ends inside a chunk");
        const uint8_t* body = data + at + 8;
        if (Get32(body + length) != uint32_t(crc32(0, type, uInt(length + 4))))
            return Fail(error, "chunk " + std::string(reinterpret_cast<const char*>(type), 4) +
                                   " has a bad checksum");
        // Moved on before the chunk is handled, so the `continue` below goes to the next one.
        at += 12 + size_t(length);
        const std::string name(reinterpret_cast<const char*>(type), 4);

        if (name == "IHDR") {
            if (haveHeader || length != 13) return Fail(error, "a damaged IHDR chunk");
            const uint32_t w = Get32(body), h = Get32(body + 4);
            // Checked before anything is allocated. At 8192 a side `raw` takes 8192 * 24577 =
            // 201,334,784 bytes, which still fits zlib's uInt counter.
            if (w == 0 || h == 0 || w > uint32_t(kMaxPngSide) || h > uint32_t(kMaxPngSide))
                return Fail(error, "a size of " + std::to_string(w) + " x " + std::to_string(h) + " (1 to " +
                                       std::to_string(kMaxPngSide) + " a side are read)");
            if (body[8] != 8 || body[9] != 2)
                return Fail(error, "bit depth " + std::to_string(body[8]) + ", colour type " +
                                       std::to_string(body[9]) + " (only 8-bit RGB, type 2, is read)");
            if (body[10] != 0 || body[11] != 0) return Fail(error, "an unknown compression or filter method");
            if (body[12] != 0) return Fail(error, "an interlaced image (only non-interlaced ones are read)");
            width = int(w);
            height = int(h);
            rowBytes = size_t(width) * 3;
            raw.resize(size_t(height) * (rowBytes + 1));
            if (inflateInit(&z) != Z_OK) return Fail(error, "zlib cannot start");
            inflating = true;
            z.next_out = raw.data();
            z.avail_out = uInt(raw.size());
            haveHeader = true;
        } else if (name == "IDAT") {
            if (!haveHeader) return Fail(error, "image data before the header");
            // Once the stream has ended, empty IDAT chunks are still accepted.
            if (inflated) {
                if (length != 0) return Fail(error, "more image data than the image holds");
                continue;
            }
            z.next_in = const_cast<Bytef*>(body);
            z.avail_in = uInt(length);
            // The stream may be cut at any byte between IDAT chunks, so `z` keeps its state and
            // output position from one to the next.
            while (z.avail_in > 0) {
                const int r = inflate(&z, Z_NO_FLUSH);
                if (r == Z_STREAM_END) {
                    inflated = true;
                    // A stream that ends with room left holds fewer rows than the header promises.
                    if (z.avail_out > 0) return Fail(error, "the image data ends early");
                    if (z.avail_in > 0) return Fail(error, "more image data than the image holds");
                    break;
                }
                // No room left and the stream goes on: more rows than the header says.
                if (r == Z_BUF_ERROR) return Fail(error, "more image data than the image holds");
                if (r != Z_OK) return Fail(error, "the image data cannot be inflated");
            }
        } else if (name == "IEND") {
            ended = true;
        } else if (type[0] & 0x20) {
            // Ancillary chunks (text, gamma, time) say nothing about the pixels.
        } else {
            return Fail(error, "an unknown critical chunk " + name);
        }
    }
    if (!haveHeader) return Fail(error, "no IHDR chunk");
    if (!inflated) return Fail(error, "the image data ends early");
    if (!Unfilter(raw, rowBytes, height, error)) return false;

    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(height) * rowBytes);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.rgb.data() + size_t(y) * rowBytes, raw.data() + size_t(y) * (rowBytes + 1) + 1,
                    rowBytes);
    return true;
}

bool ReadPng(const std::string& path, PngImage& image, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Fail(error, "cannot open " + path);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    // Far more than any picture of kMaxPngSide a side can need, so a huge file is refused unread.
    constexpr size_t kMaxFile = size_t(kMaxPngSide) * kMaxPngSide * 4;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > kMaxFile) {
            std::fclose(file);
            return Fail(error, path + " is too large for a picture");
        }
    }
    const bool readError = std::ferror(file);
    std::fclose(file);
    if (readError) return Fail(error, "cannot read " + path);
    if (!DecodePng(bytes.data(), bytes.size(), image, error)) {
        // Adds the path, which DecodePng does not know.
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace bonko::tool
