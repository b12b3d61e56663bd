// Reading the presented frame and writing it as PNG or BMP.
#include "tools/sim/shot.h"

#include <cstdio>

#include "platform/display.h"
#include "platform/headless/headless.h"
#include "tools/asset/png.h"

namespace bonko::sim {
namespace {

bool EndsWith(const std::string& s, const char* suffix) {
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

bool WriteBmp(const std::string& path, const Picture& p) {
    const uint32_t rowBytes = (uint32_t(p.width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * uint32_t(p.height);
    std::vector<uint8_t> out = {'B', 'M'};
    Put(out, 54 + dataBytes, 4);
    Put(out, 0, 4);
    Put(out, 54, 4);
    Put(out, 40, 4);
    Put(out, uint32_t(p.width), 4);
    Put(out, uint32_t(p.height), 4);  // bottom-up rows
    Put(out, 1, 2);
    Put(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        Put(out, 0, 4);
    for (int y = p.height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
            out.insert(out.end(), {px[2], px[1], px[0]});
        }
        out.resize(start + rowBytes, 0);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

Picture LastPresented(PixelFormat format) {
    Picture picture;
    const auto& frames = headless::PresentedFrames();
    if (frames.empty()) return picture;
    const platform::DisplayProperties p = platform::GetDisplayProperties();
    picture.width = int(p.width);
    picture.height = int(p.height);
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    const int bytes = BytesPerPixel(format);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t v = headless::PixelOf(frames.back(), x, y, bytes);
            Rgb c;
            if (bytes == 3)
                c = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};  // bytes blue, green, red
            else
                c = Unpack16(format, uint16_t(v));
            uint8_t* out = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    return picture;
}

bool WritePicture(const std::string& path, const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    if (EndsWith(path, ".bmp")) return WriteBmp(path, picture);
    return tool::WritePng(path, picture.width, picture.height, picture.rgb);
}

}  // namespace bonko::sim
