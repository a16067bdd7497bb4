#include "host/draw/png.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>
#if PANELHOST_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/draw/wide_lanes.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define PANELHOST_PNG_AVX2 1
#endif

namespace panelhost {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

#ifdef PANELHOST_PNG_AVX2
// Eight pixels 0x00RRGGBB at a time as 24 bytes R, G, B: each half's four
// pixels shuffled into its first 12 bytes, the halves stored one after the
// other. Each store writes 4 bytes past its 12, which the next store (or
// the one-pixel loop after) writes over; the loop stops where they would
// pass the row. Returns the pixels done.
__attribute__((target("avx2"))) int rgb_rows_avx2(const std::uint32_t* pixels, int width, unsigned char* o) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        const __m256i p = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x)), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 3 * x), _mm256_castsi256_si128(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 3 * x + 12), _mm256_extracti128_si256(p, 1));
    }
    return x;
}
#endif

// One row of the picture as PNG bytes: RGB (`channels` 3) or RGBA (4).
void straight_row(const std::uint32_t* pixels, int width, bool alpha, int channels, unsigned char* o) {
    if (channels == 3) {
        int x = 0;
#ifdef PANELHOST_PNG_AVX2
        if (wide_lanes()) x = rgb_rows_avx2(pixels, width, o);
#endif
        for (o += 3 * x; x < width; ++x, o += 3) {
            o[0] = static_cast<unsigned char>(pixels[x] >> 16);
            o[1] = static_cast<unsigned char>(pixels[x] >> 8);
            o[2] = static_cast<unsigned char>(pixels[x]);
        }
        return;
    }
    for (int x = 0; x < width; ++x, o += 4) {
        // Cairo keeps colours premultiplied by alpha; PNG keeps them straight.
        const std::uint32_t p = pixels[x];
        const unsigned a = alpha ? p >> 24 : 255;
        for (int c = 0; c < 3; ++c) {
            const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
            o[c] = static_cast<unsigned char>(a == 0 ? 0 : a == 255 ? v : (v * 255 + a / 2) / a);
        }
        o[3] = static_cast<unsigned char>(a);
    }
}

const std::uint32_t* row_of(const unsigned char* data, int stride, int y) {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
}

// libpng reports errors by longjmp: the function that sets the jump point
// holds no objects with destructors. RGBA rows.
bool write_rows(png_structp png, png_infop info, const unsigned char* data, int width, int height, int stride,
                bool alpha, unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        straight_row(row_of(data, stride, y), width, alpha, 4, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

// The picture as a PNG, each row written to `out` as it is encoded.
bool encode(cairo_surface_t* surface, png_rw_ptr write, void* out) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) return false;
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info != nullptr) {
        png_set_write_fn(png, out, write, flush);
        ok = write_rows(png, info, data, width, height, cairo_image_surface_get_stride(surface), alpha, row.data());
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

// The CRC-32 of PNG chunks (zlib's): `crc` carried on over `size` bytes.
std::uint32_t crc32_of(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(crc, data, size));
}

// `size` bytes as a zlib stream appended to `out`, at the fastest level:
// libdeflate's natively (about twice as fast as zlib's on a panel), zlib's
// in the Windows bench, whose drawing libraries are built without it. False
// when the stream cannot be made.
bool append_zlib(const unsigned char* data, std::size_t size, std::string& out) {
    const std::size_t at = out.size();
#if PANELHOST_LIBDEFLATE
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    if (c == nullptr) return false;
    const std::size_t bound = libdeflate_zlib_compress_bound(c, size);
    out.resize(at + bound);
    const std::size_t n = libdeflate_zlib_compress(c, data, size, out.data() + at, bound);
    libdeflate_free_compressor(c);
#else
    uLongf n = compressBound(static_cast<uLong>(size));
    out.resize(at + n);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + at), &n, data, static_cast<uLong>(size), 1) != Z_OK) n = 0;
#endif
    out.resize(at + n);
    return n > 0;
}

// A number as PNG keeps it: 4 bytes, most significant first.
void put_u32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// A PNG chunk: length, type, data, CRC of type and data.
void append_chunk(std::string& out, const char* type, const unsigned char* data, std::size_t size) {
    unsigned char head[8];
    put_u32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    out.append(reinterpret_cast<const char*>(head), 8);
    if (size > 0) out.append(reinterpret_cast<const char*>(data), size);
    unsigned char tail[4];
    std::uint32_t crc = crc32_of(0, head + 4, 4);
    if (size > 0) crc = crc32_of(crc, data, size);  // (zlib's crc32 of no buffer is its initial value)
    put_u32(tail, crc);
    out.append(reinterpret_cast<const char*>(tail), 4);
}

// The file's bytes: the same colours as the live panel's PNG (RGB where the
// picture has no alpha), unfiltered rows in one IDAT chunk. Empty when they
// cannot be made.
std::string file_png(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) return {};
    const int stride = cairo_image_surface_get_stride(surface);
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const std::size_t channels = alpha ? 4 : 3, row_bytes = 1 + static_cast<std::size_t>(width) * channels;
    // Every byte is written: no need to clear it first.
    const std::unique_ptr<unsigned char[]> rows(new unsigned char[row_bytes * static_cast<std::size_t>(height)]);
    for (int y = 0; y < height; ++y) {
        // Unfiltered: the compressor finds a flat run as a repeat of the pixel
        // to its left, and a filter pass would cost more than it saves.
        unsigned char* row = rows.get() + row_bytes * static_cast<std::size_t>(y);
        row[0] = PNG_FILTER_VALUE_NONE;
        straight_row(row_of(data, stride, y), width, alpha, static_cast<int>(channels), row + 1);
    }
    std::string out("\x89PNG\r\n\x1a\n", 8);
    unsigned char header[13] = {};
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits per channel; then compression, filter and interlace methods 0
    header[9] = static_cast<unsigned char>(alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB);
    append_chunk(out, "IHDR", header, sizeof header);
    // The stream straight into its IDAT chunk, whose length is known after.
    const std::size_t rows_size = row_bytes * static_cast<std::size_t>(height);
    out.reserve(out.size() + rows_size / 4);
    const std::size_t idat = out.size();
    out.append("\0\0\0\0IDAT", 8);
    if (!append_zlib(rows.get(), rows_size, out)) return {};
    const std::size_t length = out.size() - idat - 8;
    auto* chunk = reinterpret_cast<unsigned char*>(out.data() + idat);
    put_u32(chunk, static_cast<std::uint32_t>(length));
    unsigned char crc[4];
    put_u32(crc, crc32_of(0, chunk + 4, length + 4));
    out.append(reinterpret_cast<const char*>(crc), 4);
    append_chunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace

std::string fast_png(cairo_surface_t* surface) {
    std::string out;
    return encode(surface, append, &out) ? out : std::string();
}

bool write_fast_png(cairo_surface_t* surface, const std::string& path) {
    const std::string bytes = file_png(surface);
    if (bytes.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

} // namespace panelhost
