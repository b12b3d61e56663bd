// librsvg through cairo: the document is scaled to fill the requested size.
#include "tools/artconv/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>

namespace bonko::art {

// Fills the placeholders of an SVG text and renders the text to pixels. Substitute builds its
// result in a separate string and replaces the input only at the end, so a failure leaves the text
// as it was. It has to run before RenderSvg, which hands the text to the parser as it stands.
// RenderSvg parses, applies the stylesheet, draws and copies the rows out, releasing its GLib and
// cairo objects by hand on each path.
bool Substitute(std::string& text, const std::vector<std::pair<std::string, std::string>>& values,
                std::string& missing) {
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t open = text.find("{{", pos);
        if (open == std::string::npos) break;
        const size_t close = text.find("}}", open + 2);
        // A "{{" that is never closed is no placeholder; it is copied with the rest of the text.
        if (close == std::string::npos) break;
        // The name is taken exactly as written, spaces included, so "{{ a }}" does not match the
        // value "a".
        const std::string name = text.substr(open + 2, close - open - 2);
        out.append(text, pos, open - pos);
        bool found = false;
        for (const auto& [key, value] : values)
            if (key == name) {
                out += value;
                found = true;
                break;
            }
        if (!found) {
            missing = name;
            return false;
        }
        // Continues behind the placeholder in the source text, so braces inside an inserted value
        // are not expanded again.
        pos = close + 2;
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
    return true;
}

namespace {

// Takes over `gerror`: the message is copied before the error is freed, and the caller must not
// use it afterwards.
bool Fail(GError* gerror, const char* fallback, std::string& error) {
    error = gerror ? gerror->message : fallback;
    if (gerror) g_error_free(gerror);
    return false;
}

}  // namespace

bool RenderSvg(std::string_view svg, const std::string& basePath, const std::string& stylesheet, int width,
               int height, RgbaRaster& out, std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_with_flags(RSVG_HANDLE_FLAGS_NONE);
    GFile* base = g_file_new_for_path(basePath.c_str());
    // The base must be set before the stream is read. The handle keeps its own reference, so ours
    // can be dropped at once.
    rsvg_handle_set_base_gfile(handle, base);
    g_object_unref(base);
    // The stream reads the caller's bytes without copying them; it is drained and released before
    // this function returns.
    GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), gssize(svg.size()), nullptr);
    const bool read = rsvg_handle_read_stream_sync(handle, stream, nullptr, &gerror);
    g_object_unref(stream);
    // A stylesheet can only be set on a loaded document. When reading failed, the short circuit
    // keeps the read's error for the branch below.
    if (read && !stylesheet.empty() &&
        !rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(stylesheet.data()),
                                    stylesheet.size(), &gerror)) {
        g_object_unref(handle);
        return Fail(gerror, "bad stylesheet", error);
    }
    if (!read) {
        g_object_unref(handle);
        return Fail(gerror, "unreadable SVG", error);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport = {0, 0, double(width), double(height)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    // cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    if (ok) {
        out.width = width;
        out.height = height;
        out.pixels.resize(size_t(width) * size_t(height));
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Copies row by row because cairo chooses the stride. Each ARGB32 pixel is a native-endian
        // 32-bit word with alpha in the top byte, which is the layout ApplyKey takes apart with
        // shifts.
        for (int y = 0; y < height; ++y)
            std::memcpy(&out.pixels[size_t(y) * size_t(width)], data + size_t(y) * size_t(stride),
                        size_t(width) * 4);
    } else {
        Fail(gerror, "librsvg could not render the document", error);
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

}  // namespace bonko::art
