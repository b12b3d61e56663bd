// bonko-asset decode: a BMP file decoded as the game decodes it, written out as a binary PPM.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "graphics/bmp.h"
#include "tools/asset/command.h"

namespace bonko::tool {
namespace {

// Reads the input into memory, has DecodeBmp turn it into a Surface of the chosen pixel format,
// and writes that surface as a binary PPM. RunDecode drives this in order, so the output file is
// not opened until decoding has succeeded. The exit status is 0 on success, 1 when the BMP is
// refused, and 2 for bad arguments or a file that cannot be read or written.
std::optional<PixelFormat> ParseFormat(std::string_view name) {
    if (name == "rgb888") return PixelFormat::Rgb888;
    if (name == "rgb565") return PixelFormat::Rgb565;
    if (name == "rgb555") return PixelFormat::Rgb555;
    if (name == "rgb444") return PixelFormat::Rgb444;
    return std::nullopt;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 at the end of the file and on an error alike, so ferror has to tell them
    // apart, before fclose ends the stream.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The surface's pixels as 8-bit red, green, blue; 16-bit pixels read as the blends read them.
std::vector<uint8_t> RgbOf(const Surface& s) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(s.width) * size_t(s.height) * 3);
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* p = s.pixels + size_t(y) * size_t(s.stride);
        for (int32_t x = 0; x < s.width; ++x) {
            Rgb c;
            if (s.format == PixelFormat::Rgb888) {
                // Rgb888 pixels are stored blue first, while PPM wants red first.
                c = {p[2], p[1], p[0]};
                p += 3;
            } else {
                uint16_t v;
                // Copied out because `p` is a byte pointer, and reading it directly as uint16_t
                // would break the aliasing rules.
                std::memcpy(&v, p, 2);
                c = Unpack16(s.format, v);
                p += 2;
            }
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return rgb;
}

bool WritePpm(const char* path, const Surface& s) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const std::vector<uint8_t> rgb = RgbOf(s);
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", s.width, s.height) > 0;
    ok = ok && std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    // fclose comes first in the test so that the file is closed even after a failed write; it also
    // flushes, so its result counts too.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int RunDecode(std::span<char* const> args) {
    const char* in = nullptr;
    const char* out = nullptr;
    PixelFormat format = PixelFormat::Rgb565;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--format") {
            // `++i` takes the value along with the option; a trailing `--format` has no value and
            // is handled like an unknown name.
            const auto parsed = i + 1 < args.size() ? ParseFormat(args[++i]) : std::nullopt;
            if (!parsed) return UsageError("decode");
            format = *parsed;
        } else if (!in) {
            in = args[i];
        } else if (!out) {
            out = args[i];
        } else {
            return UsageError("decode");
        }
    }
    if (!in || !out) return UsageError("decode");

    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(in, bytes)) {
        std::fprintf(stderr, "bonko-asset decode: cannot read %s: %s\n", in, std::strerror(errno));
        return UsageError("decode");
    }
    Surface surface;
    BmpError why = BmpError::None;
    if (!DecodeBmp(surface, bytes.data(), bytes.size(), format, &why)) {
        std::fprintf(stderr, "bonko-asset decode: %s refused: %s\n", in, BmpErrorText(why));
        return 1;
    }
    if (!WritePpm(out, surface)) {
        std::fprintf(stderr, "bonko-asset decode: cannot write %s: %s\n", out, std::strerror(errno));
        return 2;
    }
    return 0;
}

}  // namespace bonko::tool
