// Comparing frames with committed PNGs.
#include "tools/sim/golden.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/asset/png.h"

namespace bonko::sim {
namespace {

// Four ints of at most 11 characters plus 12 of punctuation make 56, so the text always fits.
std::string Box(const Comparison& c) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d) to (%d, %d)", c.left, c.top, c.right, c.bottom);
    return text;
}

}  // namespace

std::string StemOf(const std::string& path) {
    std::string stem = std::filesystem::path(path).filename().string();
    // Only a lower-case ".png" is cut, and a file named just ".png" keeps its name.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) stem.resize(stem.size() - 4);
    return stem;
}

Comparison Compare(const Picture& expected, const Picture& actual) {
    Comparison c;
    c.sameSize = expected.width == actual.width && expected.height == actual.height;
    // Here `differing` is still 0 and `diff` empty, so callers must look at `sameSize` before
    // trusting either.
    if (!c.sameSize) return c;
    // Starting from a copy lets `d` serve as both the expected pixel and the output, so each pixel
    // must be compared before it is overwritten.
    c.diff = expected;
    // Left and top start past the far edge so that the first difference lowers them; right and
    // bottom start at 0 and grow.
    c.left = expected.width;
    c.top = expected.height;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            // Rows of three-byte pixels: at width 240, pixel (2, 1) starts at (240 + 2) * 3 = 726.
            const size_t i = (size_t(y) * size_t(expected.width) + size_t(x)) * 3;
            uint8_t* d = &c.diff.rgb[i];
            if (std::equal(d, d + 3, &actual.rgb[i])) {
                for (int k = 0; k < 3; ++k)
                    d[k] = uint8_t(d[k] / 4);
                continue;
            }
            d[0] = 255, d[1] = 0, d[2] = 255;
            ++c.differing;
            c.left = std::min(c.left, x);
            c.top = std::min(c.top, y);
            // One past the pixel: a single difference at (5, 7) gives the box (5, 7) to (6, 8).
            c.right = std::max(c.right, x + 1);
            c.bottom = std::max(c.bottom, y + 1);
        }
    // Without differences left and top would still hold the width and height.
    if (c.differing == 0) c.left = c.top = 0;
    return c;
}

std::string MatchGolden(const Picture& actual, const std::string& expectedPath,
                        const GoldenOptions& options) {
    // Tested before `update`, so that an empty frame never replaces the expected file.
    if (actual.width <= 0) return "nothing has been presented yet";
    if (options.update) {
        if (!WritePicture(expectedPath, actual)) return "cannot write " + expectedPath;
        return {};
    }
    tool::PngImage png;
    std::string error;
    if (!tool::ReadPng(expectedPath, png, error))
        return error + " (UPDATE_EXPECTED=1 or --update-expected writes it from this frame)";
    const Picture expected{png.width, png.height, std::move(png.rgb)};
    const Comparison c = Compare(expected, actual);
    if (c.sameSize && c.differing == 0) return {};

    const std::filesystem::path dir = options.mismatchDir.empty()
                                          ? std::filesystem::path(expectedPath).parent_path()
                                          : std::filesystem::path(options.mismatchDir);
    const std::string stem = StemOf(expectedPath);
    const std::string actualPath = (dir / (stem + ".actual.png")).string();
    const std::string diffPath = (dir / (stem + ".diff.png")).string();
    std::string why =
        c.sameSize ? std::to_string(c.differing) + " pixels differ from " + expectedPath + " within " + Box(c)
                   : "the frame is " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
                         ", " + expectedPath + " " + std::to_string(expected.width) + " x " +
                         std::to_string(expected.height);
    // Taking an error code keeps create_directories from throwing; if the directory is missing,
    // the failed picture writes below say so in the returned text.
    std::error_code ignored;
    if (!options.mismatchDir.empty()) std::filesystem::create_directories(dir, ignored);
    if (WritePicture(actualPath, actual))
        why += "; this frame is in " + actualPath;
    else
        why += "; cannot write " + actualPath;
    // Frames of different sizes have no diff picture to write.
    if (c.sameSize) {
        if (WritePicture(diffPath, c.diff))
            why += ", the differences (magenta) in " + diffPath;
        else
            why += "; cannot write " + diffPath;
    }
    return why;
}

}  // namespace bonko::sim
