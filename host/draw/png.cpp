#include "host/draw/png.h"

#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace panelhost {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

// libpng reports errors by longjmp: the function that sets the jump point
// holds no objects with destructors.
bool write_rows(png_structp png, png_infop info, const unsigned char* data, int width, int height, int stride,
                bool alpha, unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Cairo keeps colours premultiplied by alpha; PNG keeps them straight.
            const std::uint32_t p = pixels[x];
            const unsigned a = alpha ? p >> 24 : 255;
            unsigned char* o = row + static_cast<std::ptrdiff_t>(x) * 4;
            for (int c = 0; c < 3; ++c) {
                const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
                o[c] = static_cast<unsigned char>(a == 0 ? 0 : a == 255 ? v : (v * 255 + a / 2) / a);
            }
            o[3] = static_cast<unsigned char>(a);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::string fast_png(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) return {};
    std::string out;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info != nullptr) {
        png_set_write_fn(png, &out, append, flush);
        ok = write_rows(png, info, data, width, height, cairo_image_surface_get_stride(surface),
                        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32, row.data());
    }
    png_destroy_write_struct(&png, &info);
    return ok ? out : std::string();
}

} // namespace panelhost
