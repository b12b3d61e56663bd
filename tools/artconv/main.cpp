// bonko-artconv: one SVG source in, one game BMP out (24-bit, or 8-bit plain or RLE8), with the
// exact key colour where the picture is transparent.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/artconv/bmp_writer.h"
#include "tools/artconv/key_colour.h"
#include "tools/artconv/quantise.h"
#include "tools/artconv/svg_raster.h"

namespace {

// Turns one SVG into one BMP in a fixed sequence: the arguments are parsed, the text is read and
// its placeholders filled, the picture is rendered, coverage becomes opaque colour or key, and the
// result is encoded and written. Placeholders have to be filled before the SVG parser sees the
// text, and the key applied before Quantise, which takes the key from the image. The output is
// opened only after all of that has succeeded, so a failed source leaves an existing BMP
// untouched. Exit status is 2 for a bad command line and 1 for a failed read, substitution, render
// or write.
int Usage() {
    std::fprintf(
        stderr,
        "usage: bonko-artconv IN.svg OUT.bmp WIDTH HEIGHT rgb24|pal8|rle8 [--key green|white|black]\n"
        "                     [--top-down] [--set NAME=VALUE]... [--style CSS]\n");
    return 2;
}

// Matches the whole name, case included, and leaves `key` untouched when it returns false.
bool ParseKey(const char* name, bonko::Rgb& key) {
    if (!std::strcmp(name, "green"))
        key = {0, 255, 0};
    else if (!std::strcmp(name, "white"))
        key = {255, 255, 255};
    else if (!std::strcmp(name, "black"))
        key = {0, 0, 0};
    else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bonko;
    using namespace bonko::art;
    if (argc < 6) return Usage();
    const char* in = argv[1];
    const char* outPath = argv[2];
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    const std::string kind = argv[5];
    // atoi gives 0 for text that does not start with a number, so such arguments are refused here
    // along with zero and negative sizes.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return Usage();
    if (kind != "rgb24" && kind != "pal8" && kind != "rle8") return Usage();
    std::optional<Rgb> key;
    bool topDown = false;
    std::vector<std::pair<std::string, std::string>> values;
    std::string style;
    for (int i = 6; i < argc; ++i) {
        // An option that needs a value but comes last fails the `i + 1 < argc` test and falls
        // through to the usage message.
        if (!std::strcmp(argv[i], "--key") && i + 1 < argc) {
            Rgb k;
            if (!ParseKey(argv[++i], k)) return Usage();
            key = k;
        } else if (!std::strcmp(argv[i], "--top-down")) {
            topDown = true;
        } else if (!std::strcmp(argv[i], "--style") && i + 1 < argc) {
            // Repeated --style options are joined in order with no separator, so each should be
            // complete CSS by itself.
            style += argv[++i];
        } else if (!std::strcmp(argv[i], "--set") && i + 1 < argc) {
            const std::string assignment = argv[++i];
            // Only the first '=' splits, so a value may contain more of them: "a=b=c" sets a to
            // "b=c".
            const size_t eq = assignment.find('=');
            if (eq == std::string::npos) return Usage();
            values.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
        } else {
            return Usage();
        }
    }
    std::ifstream file(in, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "bonko-artconv: cannot read %s\n", in);
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string svg = text.str();
    std::string problem;
    if (!Substitute(svg, values, problem)) {
        std::fprintf(stderr, "bonko-artconv: %s: no value for {{%s}}\n", in, problem.c_str());
        return 1;
    }
    RgbaRaster raster;
    if (!RenderSvg(svg, in, style, width, height, raster, problem)) {
        std::fprintf(stderr, "bonko-artconv: %s: %s\n", in, problem.c_str());
        return 1;
    }
    const RgbImage image = ApplyKey(raster, key);
    const std::vector<uint8_t> bytes =
        kind == "rgb24" ? EncodeBmp24(image, topDown) : EncodeBmp8(Quantise(image), kind == "rle8", topDown);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open or write leaves the stream in its failed state, so this one test after the
    // flush covers all three.
    if (!out.flush()) {
        std::fprintf(stderr, "bonko-artconv: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
