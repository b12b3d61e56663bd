// bonko-icon SIZE IN.svg OUT.png: the game's icon at one size of the hicolor theme, rasterised
// with librsvg into a cairo surface that cairo writes as PNG.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bonko-icon SIZE IN.svg OUT.png\n");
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
    const RsvgRectangle viewport{0, 0, double(size), double(size)};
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
