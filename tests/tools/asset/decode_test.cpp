// bonko-asset decode: its output and exit statuses, and ImageMagick as a peer: BMP files it
// writes must decode, in rgb888, to exactly the pixels ImageMagick reads back from them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bonko {
namespace {

using Bytes = std::vector<uint8_t>;

// Drives bonko-asset decode through the shell and compares the PPM files and messages it produces.
// The BmpPeer tests let ImageMagick write BMP files, patch some of them into variants, and require
// that both programs read the same pixels from the same file. The DecodeTool tests build tiny BMP
// files by hand, so they run without ImageMagick, and cover the pixel formats and exit statuses.
// The byte helpers work on whole files held in memory, with BMP header fields addressed by their
// offsets.
const std::string kTool = BONKO_BINARY_DIR "/tools/bonko-asset";

// BMP fields are little-endian: the bytes 28 00 00 00 in hex read as 40. Each byte is widened to
// unsigned before the shift, because a byte of 0x80 or more shifted by 24 would not fit a signed
// int. The caller makes sure that four bytes exist at `at`.
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The inverse of Get32, lowest byte first. Negative values go in through their unsigned form, so
// -1 is stored as four bytes of FF.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

bool ReadFile(const std::string& path, Bytes& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    // An int rather than a char, so that a byte of FF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return true;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write. It stands first in the expression so that the file is closed even after a short
    // write.
    return std::fclose(f) == 0 && ok;
}

// Runs a shell command; its exit status, with its standard output in `out` when given.
int Shell(const std::string& command, Bytes* out = nullptr) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    int c;
    // The pipe is read to its end even when nobody wants the output; otherwise a command that
    // prints a lot could block or be stopped by a closed pipe.
    while ((c = std::fgetc(p)) != EOF)
        if (out) out->push_back(uint8_t(c));
    const int status = pclose(p);
    // A command ended by a signal has no exit status and gives -1, which no expected status
    // equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only looks the program up on the path and does not run it.
bool HaveConvert() {
    return Shell("command -v convert >/dev/null 2>&1") == 0;
}

// Changes an ImageMagick file into one it does not write itself but reads: a palette of as
// many entries as the pixels use (uncompressed 8-bit files only), or rows stored top-down.
size_t RowSize(const Bytes& file) {
    // Offset 18 holds the width and offset 28 the 16-bit count of bits per pixel.
    const size_t width = Get32(file, 18), bits = size_t(file[28] | file[29] << 8);
    // BMP rows are padded to a multiple of 4 bytes: a width of 13 takes 39 bytes at 24 bits,
    // stored as 40, and 13 bytes at 8 bits, stored as 16.
    return (width * bits / 8 + 3) & ~size_t(3);
}

// Finds the highest palette index in use and cuts the entries after it, which moves the pixel rows
// towards the start of the file. The header fields must follow, or a reader would look for the
// rows at the old place.
void TrimPalette(Bytes& file) {
    const size_t offset = Get32(file, 10), width = Get32(file, 18), rowSize = RowSize(file);
    uint32_t colours = 1;
    // With one byte per pixel, a position inside the row at or beyond the width is padding, which
    // must not count as an index.
    for (size_t i = offset; i < file.size(); ++i)
        if ((i - offset) % rowSize < width) colours = std::max<uint32_t>(colours, file[i] + 1u);
    ASSERT_LT(colours, 256u) << "nothing to trim";
    // The palette starts after 54 header bytes and has 4 bytes per entry. If the highest index is
    // 23, 24 entries stay and the rows then begin at 54 + 96 = 150.
    file.erase(file.begin() + 54 + 4 * colours, file.begin() + ptrdiff_t(offset));
    Put32(file, 10, 54 + 4 * colours);
    Put32(file, 46, colours);
    // Taken after the erase, so the size field gives the new length.
    Put32(file, 2, uint32_t(file.size()));
}

// Turns the order of the rows around and negates the height, which is how BMP marks rows stored
// from the top. The picture itself stays the same. It relies on rows of equal size, so it suits
// uncompressed files only.
void MakeTopDown(Bytes& file) {
    const int32_t height = int32_t(Get32(file, 22));
    const size_t rowSize = RowSize(file);
    const size_t offset = Get32(file, 10);
    // A copy of the rows, because writing in place would overwrite rows still to be read. With a
    // height of 11, row 0 receives the old row 10.
    Bytes rows(file.begin() + ptrdiff_t(offset), file.end());
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(rows.begin() + ptrdiff_t(size_t(height - 1 - y) * rowSize), rowSize,
                    file.begin() + ptrdiff_t(offset + size_t(y) * rowSize));
    Put32(file, 22, uint32_t(-height));
}

class BmpPeer : public testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed: peer comparison skipped";
        std::string pattern = testing::TempDir() + "bmp_peer_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The name is empty when SetUp skipped or could not make the directory, and then there is
        // nothing to remove.
        if (!dir_.empty()) Shell("rm -rf '" + dir_ + "'");
    }
    std::string dir_;
};

// One picture for the comparison. The bit count and compression are what ImageMagick is expected
// to write, and the two flags ask for a patch of the file afterwards.
struct PeerCase {
    const char* name;
    const char* convertArgs;  // the picture and options; the file is written as BMP3
    uint16_t bitCount;
    uint32_t compression;
    bool trimPalette = false;
    bool topDown = false;
};

TEST_F(BmpPeer, DecodesExactlyTheAsImageMagickReads) {
    const PeerCase cases[] = {
        {"rgb24-gradient-odd", "-size 13x9 gradient:red-blue -type TrueColor", 24, 0},
        {"rgb24-plasma-wide", "-seed 7 -size 241x17 plasma:fractal -type TrueColor", 24, 0},
        {"rgb24-one-column", "-seed 3 -size 1x7 plasma:fractal -type TrueColor", 24, 0},
        {"rgb24-two-columns-top-down", "-seed 4 -size 2x5 plasma:fractal -type TrueColor", 24, 0, false,
         true},
        {"rgb24-top-down", "-seed 5 -size 31x11 plasma:fractal -type TrueColor", 24, 0, false, true},
        {"pal8-plain-40", "-seed 1 -size 13x9 plasma:fractal -colors 40 -compress None", 8, 0},
        {"pal8-plain-200-wide", "-seed 2 -size 239x6 plasma:fractal -colors 200 -compress None", 8, 0},
        {"pal8-plain-trimmed", "-seed 6 -size 19x8 plasma:fractal -colors 24 -compress None", 8, 0, true},
        {"pal8-plain-top-down", "-seed 8 -size 6x9 plasma:fractal -colors 30 -compress None", 8, 0, false,
         true},
        {"rle8-plasma-odd", "-seed 9 -size 37x13 plasma:fractal -colors 60 -compress RLE", 8, 1},
        {"rle8-gradient-runs", "-size 300x7 gradient:yellow-navy -colors 20 -compress RLE", 8, 1},
        {"rle8-width-multiple-of-4", "-size 16x10 gradient:white-black -colors 17 -compress RLE", 8, 1},
        {"rle8-few-colours", "-seed 11 -size 25x25 plasma:fractal -colors 18 -compress RLE", 8, 1},
        {"rle8-runs-of-five", "-seed 12 -size 16x8 plasma:fractal -colors 24 -sample 500% -compress RLE", 8,
         1},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bmp = dir_ + "/" + c.name + ".bmp";
        const std::string ppm = dir_ + "/" + c.name + ".ppm";
        ASSERT_EQ(Shell(std::string("convert ") + c.convertArgs + " BMP3:'" + bmp + "'"), 0);

        Bytes file;
        ASSERT_TRUE(ReadFile(bmp, file));
        // The header reads below go up to offset 54, so a shorter file has to stop the test here.
        ASSERT_GE(file.size(), 54u);
        // ImageMagick picks the bit count from the picture's colours. A different choice would
        // leave the case testing another decoding path than its name says.
        ASSERT_EQ(file[28] | file[29] << 8, c.bitCount) << "ImageMagick wrote another bit count";
        if (c.bitCount == 8) {
            ASSERT_EQ(Get32(file, 30), c.compression) << "ImageMagick chose another compression";
        }
        if (c.trimPalette) {
            // An assertion that fails inside the helper returns only from the helper; this wrapper
            // ends the test as well.
            ASSERT_NO_FATAL_FAILURE(TrimPalette(file));
        }
        if (c.topDown) MakeTopDown(file);
        if (c.trimPalette || c.topDown) {
            // Both programs read the picture from disk, so the patched bytes have to replace the
            // file before either runs.
            ASSERT_TRUE(WriteFile(bmp, file));
        }

        ASSERT_EQ(Shell("'" + kTool + "' decode '" + bmp + "' '" + ppm + "' --format rgb888"), 0);
        Bytes ours;
        ASSERT_TRUE(ReadFile(ppm, ours));
        // Top-down files carry a negative height, while the PPM header needs the plain number of
        // rows.
        const int32_t width = int32_t(Get32(file, 18)), height = std::abs(int32_t(Get32(file, 22)));
        const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        ASSERT_GE(ours.size(), header.size());
        ASSERT_EQ(std::string(ours.begin(), ours.begin() + ptrdiff_t(header.size())), header);
        ours.erase(ours.begin(), ours.begin() + ptrdiff_t(header.size()));

        Bytes theirs;
        // Raw output has no header and no row padding, so a 13 by 9 picture must give exactly 13 *
        // 9 * 3 = 351 bytes.
        ASSERT_EQ(Shell("convert '" + bmp + "' -depth 8 rgb:-", &theirs), 0);
        ASSERT_EQ(theirs.size(), size_t(width) * size_t(height) * 3);
        ASSERT_EQ(ours.size(), theirs.size());
        // Walking to the first mismatch gives one useful offset in the message instead of two
        // dumps of pixel bytes. The sizes were found equal above, so one bound serves both
        // buffers.
        size_t firstDifference = 0;
        while (firstDifference < ours.size() && ours[firstDifference] == theirs[firstDifference])
            ++firstDifference;
        EXPECT_EQ(firstDifference, ours.size()) << "first differing byte of the pixel data";
    }
}

// ImageMagick writes 16 or fewer colours as a 4-bit file, which the game does not read.
TEST_F(BmpPeer, FourBitFileIsRefusedWithAReason) {
    const std::string bmp = dir_ + "/four.bmp";
    ASSERT_EQ(Shell("convert -seed 1 -size 9x9 plasma:fractal -colors 8 -compress None BMP3:'" + bmp + "'"),
              0);
    Bytes file;
    ASSERT_TRUE(ReadFile(bmp, file));
    // Confirms the premise: if ImageMagick wrote another depth, the refusal below would not be
    // tested.
    ASSERT_EQ(file[28], 4);
    Bytes err;
    // Stderr is merged into the captured output, and the comparison is exact, so the refusal has
    // to be all that the tool prints.
    EXPECT_EQ(Shell("'" + kTool + "' decode '" + bmp + "' '" + dir_ + "/four.ppm' 2>&1", &err), 1);
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "bonko-asset decode: " + bmp + " refused: bit count is neither 8 nor 24\n");
}

// Gives each test its own directory with one readable picture, ok.bmp, and one the tool must
// refuse, 16bit.bmp.
class DecodeTool : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "decode_tool_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // One white and one mid-grey pixel, 24-bit top-down.
        Bytes bmp(54 + 8, 0);
        // Two 24-bit pixels take 6 bytes, padded to a row of 8 after the 54 header bytes. Fields
        // not set here stay 0.
        bmp[0] = 'B';
        bmp[1] = 'M';
        Put32(bmp, 14, 40);
        Put32(bmp, 18, 2);
        // A height of -1 means one row, stored from the top.
        Put32(bmp, 22, uint32_t(-1));
        bmp[28] = 24;
        std::fill_n(bmp.begin() + 54, 3, 0xFF);
        std::fill_n(bmp.begin() + 57, 3, 0x87);
        ASSERT_TRUE(WriteFile(dir_ + "/ok.bmp", bmp));
        // Only the bit count differs from ok.bmp, so a refusal can be put down to that field.
        bmp[28] = 16;
        ASSERT_TRUE(WriteFile(dir_ + "/16bit.bmp", bmp));
    }
    void TearDown() override { Shell("rm -rf '" + dir_ + "'"); }
    // Runs inside the scratch directory so that cases can use bare file names, which then also
    // appear in the messages. Standard output and stderr arrive together in `err`.
    int Decode(const std::string& args, std::string* err = nullptr) {
        Bytes out;
        const int status = Shell("cd '" + dir_ + "' && '" + kTool + "' decode " + args + " 2>&1", &out);
        if (err) *err = std::string(out.begin(), out.end());
        return status;
    }
    std::string dir_;
};

TEST_F(DecodeTool, WritesThePixelsAsTheBlendsReadThem) {
    struct Case {
        const char* format;  // empty: the default
        Bytes rgb;
    };
    // Packing drops low bits and the way back fills them with zeros. 0x87 is 135: five bits keep
    // 16, giving 128 or 0x80, six bits keep 33, giving 132 or 0x84, and four bits keep 8, giving
    // 0x80 again. White becomes 248, 252 or 240 by the same rule, while rgb888 keeps every bit.
    const Case cases[] = {
        {"", {248, 252, 248, 0x80, 0x84, 0x80}},
        {"--format rgb565", {248, 252, 248, 0x80, 0x84, 0x80}},
        {"--format rgb555", {248, 248, 248, 0x80, 0x80, 0x80}},
        {"--format rgb444", {240, 240, 240, 0x80, 0x80, 0x80}},
        {"--format rgb888", {255, 255, 255, 0x87, 0x87, 0x87}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(Decode(std::string("ok.bmp out.ppm ") + c.format), 0);
        Bytes ppm;
        ASSERT_TRUE(ReadFile(dir_ + "/out.ppm", ppm));
        // The PPM header for a picture 2 wide and 1 high. Comparing the whole file also rules out
        // extra bytes after the pixels.
        Bytes expected = {'P', '6', '\n', '2', ' ', '1', '\n', '2', '5', '5', '\n'};
        expected.insert(expected.end(), c.rgb.begin(), c.rgb.end());
        EXPECT_EQ(ppm, expected);
    }
}

TEST_F(DecodeTool, ExitStatuses) {
    struct Case {
        const char* args;
        int status;
        const char* firstLine;  // the start of what the tool prints
    };
    // Status 1 means the file was read but its picture refused; status 2 covers files that cannot
    // be read or written and wrong arguments. The case "." names a directory, which must be
    // reported like a missing file.
    const Case cases[] = {
        {"16bit.bmp out.ppm", 1, "bonko-asset decode: 16bit.bmp refused: bit count is neither 8 nor 24\n"},
        {"missing.bmp out.ppm", 2, "bonko-asset decode: cannot read missing.bmp"},
        {". out.ppm", 2, "bonko-asset decode: cannot read ."},
        {"ok.bmp no-such-dir/out.ppm", 2, "bonko-asset decode: cannot write no-such-dir/out.ppm"},
        {"", 2, "usage: bonko-asset decode IN.bmp OUT.ppm"},
        {"ok.bmp", 2, "usage: bonko-asset decode IN.bmp OUT.ppm"},
        {"ok.bmp out.ppm extra", 2, "usage: bonko-asset decode IN.bmp OUT.ppm"},
        {"ok.bmp out.ppm --format", 2, "usage: bonko-asset decode IN.bmp OUT.ppm"},
        {"ok.bmp out.ppm --format rgb666", 2, "usage: bonko-asset decode IN.bmp OUT.ppm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(Decode(c.args, &err), c.status);
        // Only the start is compared, so the text may go on after it, as a usage message can.
        EXPECT_EQ(err.substr(0, std::strlen(c.firstLine)), c.firstLine);
    }
    std::string err;
    EXPECT_EQ(Decode("16bit.bmp out.ppm", &err), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "a refusal is one line";
}

}  // namespace
}  // namespace bonko
