// bonko-window-icon IN.png OUT.h: the window's icon as a C++ header of ARGB pixels (alpha in the
// top byte, not premultiplied, rows top down), read from the hicolor icon's PNG with libpng, so
// that the game carries its icon without reading any picture at run time. A build-time helper.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bonko-window-icon IN.png OUT.h\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "bonko-window-icon: %s: %s\n", argv[1], image.message);
        return 1;
    }
    // A window icon of a few kilobytes; anything larger is not the icon this expects.
    if (image.width == 0 || image.height == 0 || image.width > 256 || image.height > 256) {
        std::fprintf(stderr, "bonko-window-icon: %s: %u x %u is no window icon\n", argv[1], image.width,
                     image.height);
        png_image_free(&image);
        return 1;
    }
    image.format = PNG_FORMAT_BGRA;  // in memory on a little-endian machine: one 0xAARRGGBB word
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "bonko-window-icon: %s: %s\n", argv[1], image.message);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(
        out,
        "// The window's icon, made by bonko-window-icon from the hicolor icon: ARGB, rows top down.\n"
        "#pragma once\n\n#include <cstdint>\n\n"
        "inline constexpr int kWindowIconWidth = %u;\ninline constexpr int kWindowIconHeight = %u;\n"
        "inline constexpr uint32_t kWindowIconPixels[] = {",
        image.width, image.height);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned argb = unsigned(pixels[i + 3]) << 24 | unsigned(pixels[i + 2]) << 16 |
                              unsigned(pixels[i + 1]) << 8 | unsigned(pixels[i]);
        std::fprintf(out, "%s0x%08x,", i % 32 == 0 ? "\n    " : " ", argb);
    }
    std::fputs("\n};\n", out);
    return std::fclose(out) == 0 ? 0 : 1;
}
