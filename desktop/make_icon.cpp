// bonko-icon SIZE IN.svg OUT.png [--maskable RRGGBB]: the game's icon at one size of the hicolor
// theme, rasterised with librsvg into a cairo surface that cairo writes as PNG. --maskable makes the
// web app's maskable icon: the colour to the edges and the icon inside the mask's safe zone (the
// middle circle of 80 % of the width), so that a launcher's circle or squircle cuts only colour.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool maskable = argc == 6 && std::strcmp(argv[4], "--maskable") == 0;
    unsigned colour = 0;
    char* end = nullptr;
    if (maskable) colour = unsigned(std::strtoul(argv[5], &end, 16));
    if ((argc != 4 && !maskable) || (maskable && (std::strlen(argv[5]) != 6 || *end != '\0' ||
                                                  !std::isxdigit(static_cast<unsigned char>(argv[5][0]))))) {
        std::fprintf(stderr, "usage: bonko-icon SIZE IN.svg OUT.png [--maskable RRGGBB]\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "bonko-icon: size %s is not between 8 and 1024\n", argv[1]);
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_file(argv[2], &error);
    if (!svg) {
        std::fprintf(stderr, "bonko-icon: %s: %s\n", argv[2], error ? error->message : "unreadable");
        return 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(size), double(size)};
    if (maskable) {
        cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0);
        cairo_paint(cr);
        // The square whose corners touch the safe circle (radius 40 % of the width).
        const double side = size * 0.8 / std::sqrt(2.0);
        viewport = {(size - side) / 2, (size - side) / 2, side, side};
    }
    const bool drawn = rsvg_handle_render_document(svg, cr, &viewport, &error);
    cairo_destroy(cr);
    const bool written = drawn && cairo_surface_write_to_png(surface, argv[3]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    g_object_unref(svg);
    if (!written) {
        std::fprintf(stderr, "bonko-icon: %s\n", !drawn && error ? error->message : "cannot write the PNG");
        return 1;
    }
    return 0;
}
