#include "host/draw/png.h"

#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace panelhost {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

// libpng reports errors by longjmp: the function that sets the jump point
// holds no objects with destructors.
// `channels` 4: RGBA; 3: RGB, for a picture without alpha.
bool write_rows(png_structp png, png_infop info, const unsigned char* data, int width, int height, int stride,
                bool alpha, int channels, unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        if (channels == 3) {
            for (int x = 0; x < width; ++x) {
                unsigned char* o = row + static_cast<std::ptrdiff_t>(x) * 3;
                o[0] = static_cast<unsigned char>(pixels[x] >> 16);
                o[1] = static_cast<unsigned char>(pixels[x] >> 8);
                o[2] = static_cast<unsigned char>(pixels[x]);
            }
            png_write_row(png, row);
            continue;
        }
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

// The picture as a PNG, each row written to `out` as it is encoded.
bool encode(cairo_surface_t* surface, bool rgb, png_rw_ptr write, void* out) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) return false;
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const int channels = rgb && !alpha ? 3 : 4;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info != nullptr) {
        png_set_write_fn(png, out, write, flush);
        ok = write_rows(png, info, data, width, height, cairo_image_surface_get_stride(surface), alpha, channels,
                        row.data());
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

void write_file(png_structp png, png_bytep data, png_size_t length) {
    if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length) png_error(png, "write");
}

} // namespace

std::string fast_png(cairo_surface_t* surface) {
    std::string out;
    return encode(surface, false, append, &out) ? out : std::string();
}

bool write_fast_png(cairo_surface_t* surface, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = encode(surface, true, write_file, f);
    return std::fclose(f) == 0 && ok;
}

} // namespace panelhost
