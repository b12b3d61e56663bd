// Reading the presented frame and writing it as PNG or BMP.
#include "tools/sim/shot.h"

#include <cstdio>

#include "platform/display.h"
#include "platform/headless/headless.h"
#include "tools/asset/png.h"

namespace bonko::sim {
namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a short name.
// The match is case-sensitive.
bool EndsWith(const std::string& s, const char* suffix) {
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Appends the low byte first whatever the host's byte order: Put(out, 54, 4) adds 54, 0, 0, 0.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

bool WriteBmp(const std::string& path, const Picture& p) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 +
    // 3) & ~3 = 16, while a width of 240 needs 720 and stays at 720.
    const uint32_t rowBytes = (uint32_t(p.width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * uint32_t(p.height);
    std::vector<uint8_t> out = {'B', 'M'};
    // The pixels start after 54 bytes, the 14-byte file header and the 40-byte info header. The
    // Put calls must keep this order and these widths, as they lay out both headers field by
    // field.
    Put(out, 54 + dataBytes, 4);
    Put(out, 0, 4);
    Put(out, 54, 4);
    Put(out, 40, 4);
    Put(out, uint32_t(p.width), 4);
    Put(out, uint32_t(p.height), 4);  // bottom-up rows
    Put(out, 1, 2);
    Put(out, 24, 2);
    // The remaining six header fields may all be zero for an uncompressed picture without a
    // palette.
    for (int i = 0; i < 6; ++i)
        Put(out, 0, 4);
    for (int y = p.height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
            // BMP stores blue first, whereas Picture holds red first.
            out.insert(out.end(), {px[2], px[1], px[0]});
        }
        out.resize(start + rowBytes, 0);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // too, since buffered data may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

// One pixel of either depth as 8-bit RGB.
Rgb Unpack(PixelFormat format, int bytes, uint32_t v) {
    if (bytes == 3) return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};  // bytes blue, green, red
    return Unpack16(format, uint16_t(v));
}

}  // namespace

// Returns an empty picture, of width and height 0, when the surface cannot be read or the
// rectangle is empty or sticks out of it; nothing is clipped. WritePicture refuses such a picture.
Picture PictureOf(const Surface& surface, int x0, int y0, int w, int h) {
    Picture picture;
    if (!surface.pixels || !IsPixelFormat(surface.format) || x0 < 0 || y0 < 0 || w <= 0 || h <= 0 ||
        x0 + w > surface.width || y0 + h > surface.height)
        return picture;
    const int bytes = BytesPerPixel(surface.format);
    picture.width = w;
    picture.height = h;
    picture.rgb.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p =
                surface.pixels + ptrdiff_t(y0 + y) * surface.stride + ptrdiff_t(x0 + x) * bytes;
            uint32_t v = 0;
            // Gathers the pixel low byte first: the 24-bit bytes 10, 20, 30 (hex) become 0x302010,
            // which Unpack splits into red 30, green 20, blue 10.
            for (int i = 0; i < bytes; ++i)
                v |= uint32_t(p[i]) << (8 * i);
            const Rgb c = Unpack(surface.format, bytes, v);
            uint8_t* out = &picture.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    return picture;
}

// Draws into the picture itself, in screen coordinates, so the picture has to start at the
// screen's top left corner for the outlines to fall in place.
void OutlineAreas(Picture& picture, const Game& game) {
    // Inclusive corners, as the tap areas are.
    auto outline = [&](int x0, int y0, int x1, int y1, Rgb c) {
        auto put = [&](int x, int y) {
            // Characters and buttons may reach past the picture's edge, so each pixel is clipped
            // separately and the visible part of an outline is still drawn.
            if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
            uint8_t* p = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        };
        for (int x = x0; x <= x1; ++x)
            put(x, y0), put(x, y1);
        for (int y = y0; y <= y1; ++y)
            put(x0, y), put(x1, y);
    };
    // The buttons the state's tap handling tests; the others may be left enabled and mean nothing.
    std::vector<int> tested;
    switch (game.state) {
        case GameState::MainMenu:
            tested = {instructionsButton, quitButton,    menuMusicButton, menuSoundButton,
                      startButton,        creditsButton, bossButton};
            break;
        case GameState::Round:
        case GameState::BonusRound:
            tested = {backButton, roundMusicButton, roundSoundButton};
            // The rounds share the character outlines below. Their list is no longer empty by
            // then, so the test there leaves their three buttons alone and gives only the back
            // button to the other states, and none to DayComplete.
            [[fallthrough]];
        case GameState::DayIntro:
        case GameState::BonusIntro:
        case GameState::TimeExpired:
        case GameState::Fired:
        case GameState::DayComplete:
            if (tested.empty() && game.state != GameState::DayComplete) tested = {backButton};
            for (const Character& c : game.characters)
                outline(c.x, c.y, c.x + SlotSize - 1, c.y + SlotSize - 1, {0, 255, 255});
            break;
        default:
            break;
    }
    for (int i : tested) {
        const Button& b = game.buttons[size_t(i)];
        // A button's left, top, right and bottom are offsets from its x and y, not screen
        // positions.
        if (b.enabled) outline(b.x + b.left, b.y + b.top, b.x + b.right, b.y + b.bottom, {255, 0, 255});
    }
}

// Reads what reached the display rather than the back buffer, so the size comes from the display's
// properties. `format` must describe the pixels as they were presented, as it sets both how many
// bytes are read and how they are unpacked. The result is empty before the first presented frame.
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
            const Rgb c = Unpack(format, bytes, v);
            uint8_t* out = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    return picture;
}

// Any name that does not end in .bmp is written as PNG, whatever its extension.
bool WritePicture(const std::string& path, const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    if (EndsWith(path, ".bmp")) return WriteBmp(path, picture);
    return tool::WritePng(path, picture.width, picture.height, picture.rgb);
}

}  // namespace bonko::sim
