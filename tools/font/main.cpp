// bonko-font: writes the captions' one-bit bitmap font (printable ASCII, DejaVu Sans Bold drawn by
// cairo with full hinting and no smoothing) as the C++ table game/caption_font.inc holds.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bonko::font {
namespace {

// The size the captions read well at on the 240-pixel-wide screen, and the rows of a line.
constexpr double kPixelSize = 10.0;
constexpr int kRows = 12;
constexpr int kBaseline = 9;
// Columns drawn left of the pen, for glyphs that lean back over it (j, y).
constexpr int kLeftSlack = 2;
// A row is packed into one uint32_t, so this must stay at or below 32.
constexpr int kCellWidth = 24;

// Bit x of a row is pixel column x, so the pen position is bit kLeftSlack (mask 0x4), not bit 0.
struct Glyph {
    int advance = 0;
    std::vector<uint32_t> rows;
};

// Reuses the one surface for every character; `cr` must draw on `surface`, since the pixels are
// read back from it.
Glyph Draw(cairo_t* cr, cairo_surface_t* surface, char c) {
    // Wipes the previous glyph, whose pixels would otherwise show through in this one.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const char text[2] = {c, 0};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // The baseline is the top edge of row 9: rows 0 to 8 lie above it, rows 9 to 11 take the
    // descenders.
    cairo_move_to(cr, kLeftSlack, kBaseline);
    cairo_show_text(cr, text);
    // Drawing must be complete before the pixels are read directly.
    cairo_surface_flush(surface);
    Glyph g;
    g.advance = int(extents.x_advance + 0.5);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad rows, so the step between them is asked for, not taken as kCellWidth.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kRows; ++y) {
        uint32_t bits = 0;
        for (int x = 0; x < kCellWidth; ++x)
            if (data[y * stride + x] >= 128) bits |= uint32_t(1) << x;
        g.rows.push_back(bits);
    }
    return g;
}

}  // namespace
}  // namespace bonko::font

int main(int argc, char** argv) {
    using namespace bonko::font;
    if (argc != 2) {
        std::fputs("usage: bonko-font OUT.inc\n", stderr);
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kCellWidth, kRows);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, kPixelSize);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    std::string out =
        "// The captions' font: printable ASCII in DejaVu Sans Bold at 10 pixels, one bit a pixel, as\n"
        "// bonko-font (tools/font) draws it; written by that tool, not by hand.\n"
        "// clang-format off\n";
    out += "inline constexpr int kCaptionFontRows = " + std::to_string(kRows) + ";\n";
    out += "inline constexpr int kCaptionFontLeftSlack = " + std::to_string(kLeftSlack) + ";\n";
    out += "inline constexpr CaptionGlyph kCaptionGlyphs[95] = {\n";
    // Codes 32 to 126 make the 95 entries declared above; character c lands at index c - 32.
    for (int c = 32; c < 127; ++c) {
        const Glyph g = Draw(cr, surface, char(c));
        char line[64];
        std::snprintf(line, sizeof line, "    {%d, {", g.advance);
        out += line;
        for (size_t i = 0; i < g.rows.size(); ++i) {
            std::snprintf(line, sizeof line, "%s0x%x", i ? ", " : "", unsigned(g.rows[i]));
            out += line;
        }
        // A backslash ending a // comment would join the next line to it and swallow the entry for
        // ']', so a slash stands in.
        std::snprintf(line, sizeof line, "}},  // %c\n", c == '\\' ? '/' : c);
        out += line;
    }
    out += "};\n// clang-format on\n";
    // A cairo context keeps its first error, so one look after the loop covers every glyph.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!drawn) {
        std::fputs("bonko-font: cairo could not draw the font\n", stderr);
        return 1;
    }
    // Opened only once drawing has succeeded, so a cairo failure leaves an existing table
    // untouched.
    std::FILE* f = std::fopen(argv[1], "wb");
    // Buffered bytes may reach the disk only at fclose, so its result counts too.
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "bonko-font: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
