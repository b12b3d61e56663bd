// BMP file writer: 14-byte file header, 40-byte info header, palette, pixel rows.
#include "tools/artconv/bmp_writer.h"

namespace bonko::art {
namespace {

// Builds complete BMP files in memory as byte vectors, from RGB pictures or from palette indices.
// Both encoders take rows from images stored top row first, pad or compress them, and put the
// result behind the block that Headers makes. That block holds the file size and the pixel offset,
// so the number of pixel bytes has to be known before it is written. Put16 and Put32 write the low
// byte first, as BMP requires.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> Headers(int width, int height, bool topDown, int bits, uint32_t compression,
                             uint32_t paletteEntries, uint32_t pixelBytes) {
    // The pixels follow 14 + 40 header bytes and 4 bytes for each palette entry: with 256 entries
    // they start at 1078.
    const uint32_t offset = 54 + 4 * paletteEntries;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + pixelBytes);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(topDown ? -height : height));
    Put16(out, 1);
    Put16(out, uint32_t(bits));
    Put32(out, compression);
    Put32(out, pixelBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, paletteEntries);
    Put32(out, 0);
    return out;
}

// Gives the image row that belongs at file row y: bottom-up with height 3, file row 0 is image row
// 2.
int SourceRow(int y, int height, bool topDown) {
    return topDown ? y : height - 1 - y;
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const RgbImage& image, bool topDown) {
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
    const uint32_t rowSize = (uint32_t(image.width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out =
        Headers(image.width, image.height, topDown, 24, 0, 0, rowSize * uint32_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        const int row = SourceRow(y, image.height, topDown);
        for (int x = 0; x < image.width; ++x) {
            const Rgb& p = image.at(x, row);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (uint32_t pad = uint32_t(image.width) * 3; pad < rowSize; ++pad)
            out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> EncodeRle8(const IndexedImage& image) {
    std::vector<uint8_t> out;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.indices[size_t(image.height - 1 - y) * size_t(image.width)];
        int x = 0;
        while (x < image.width) {
            int run = 1;
            // The count is a single byte, so longer runs are split at 255.
            while (x + run < image.width && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                out.push_back(uint8_t(run));
                out.push_back(row[x]);
                x += run;
                continue;
            }
            // Gather differing bytes up to the next pair of equal ones.
            int n = 1;
            // Stopping before an equal pair leaves it to the next run: 1 2 3 4 4 becomes 00 03 01
            // 02 03 00, then 02 04.
            while (x + n < image.width && n < 255 &&
                   !(x + n + 1 < image.width && row[x + n] == row[x + n + 1]))
                ++n;
            // After a zero byte, the values 0, 1 and 2 mean end of line, end of bitmap and a move,
            // so they cannot be counts.
            if (n < 3) {  // absolute runs need at least 3 bytes; short ones become single runs
                for (int i = 0; i < n; ++i) {
                    out.push_back(1);
                    out.push_back(row[x + i]);
                }
            } else {
                out.push_back(0);
                out.push_back(uint8_t(n));
                out.insert(out.end(), row + x, row + x + n);
                // The padding byte is not included in n.
                if (n & 1) out.push_back(0);
            }
            x += n;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

std::vector<uint8_t> EncodeBmp8(const IndexedImage& image, bool rle, bool topDown) {
    // Has to come before Headers, whose height sign must match the bottom-up rows of EncodeRle8.
    if (rle) topDown = false;
    const uint32_t rowSize = (uint32_t(image.width) + 3) & ~3u;
    std::vector<uint8_t> pixels;
    if (rle) {
        pixels = EncodeRle8(image);
    } else {
        for (int y = 0; y < image.height; ++y) {
            const int row = SourceRow(y, image.height, topDown);
            const uint8_t* src = &image.indices[size_t(row) * size_t(image.width)];
            pixels.insert(pixels.end(), src, src + image.width);
            pixels.resize(pixels.size() + (rowSize - uint32_t(image.width)), 0);
        }
    }
    // The pixels are made first because the length of run-length data is known only after
    // encoding.
    const uint32_t entries = uint32_t(image.palette.size());
    std::vector<uint8_t> out =
        Headers(image.width, image.height, topDown, 8, rle ? 1 : 0, entries, uint32_t(pixels.size()));
    for (const Rgb& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

}  // namespace bonko::art
