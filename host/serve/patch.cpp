#include "host/serve/patch.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>


namespace panelhost {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

// libpng reports errors by longjmp: the function that sets the jump point
// holds no objects with destructors.
bool write_rows(png_structp png, png_infop info, const std::uint32_t* words, int width, int height, bool alpha,
                const std::uint32_t* key, unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Every page gets each patch, encoded once: zlib's default level and
    // libpng's choice of filter per row make the demo approach's patches
    // 15 % smaller than its fastest level with one filter, at about 3 ms
    // more of the worker's time a tick.
    png_set_compression_level(png, 6);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);  // not libpng's Z_FILTERED: 3 % smaller here
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (key != nullptr) {
        png_color_16 transparent{};
        transparent.red = static_cast<png_uint_16>((*key >> 16) & 0xFF);
        transparent.green = static_cast<png_uint_16>((*key >> 8) & 0xFF);
        transparent.blue = static_cast<png_uint_16>(*key & 0xFF);
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* pixels = words + static_cast<std::ptrdiff_t>(y) * width;
        unsigned char* o = row;
        for (int x = 0; x < width; ++x, o += channels) {
            std::uint32_t p = pixels[x];
            const unsigned a = p >> 24;
            if (key != nullptr && a == 0) p = *key;
            // Premultiplied by alpha here; PNG keeps colours straight.
            for (int c = 0; c < 3; ++c) {
                const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
                o[c] = static_cast<unsigned char>(!alpha || a == 255 ? v : a == 0 ? 0 : (v * 255 + a / 2) / a);
            }
            if (alpha) o[3] = static_cast<unsigned char>(a);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

// `width` x `height` premultiplied ARGB words, rows without padding, as
// PNG: RGB where every pixel is opaque or, with `key`, fully transparent
// (those written as the key colour, which no other pixel has); else RGBA.
std::string words_png(const std::uint32_t* words, int width, int height, bool alpha, const std::uint32_t* key) {
    // libpng's write state, released however the writing ends.
    struct Writer {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        ~Writer() { png_destroy_write_struct(&png, &info); }
    } writer;
    if (writer.info == nullptr) return {};
    std::string out;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    png_set_write_fn(writer.png, &out, append, flush);
    if (!write_rows(writer.png, writer.info, words, width, height, alpha, key, row.data())) return {};
    return out;
}

// A colour none of the opaque `words` has, for the transparent ones of a
// patch; none when the first few tried are all taken.
std::optional<std::uint32_t> unused_colour(const std::vector<std::uint32_t>& words) {
    for (const std::uint32_t key : {0xFF00FFu, 0x01FE02u, 0xFE01FEu, 0x02FF01u, 0x00FEFFu}) {
        const std::uint32_t taken = key | kOpaque;
        if (std::find(words.begin(), words.end(), taken) == words.end()) return key;
    }
    return std::nullopt;
}

} // namespace

const char* patch_mode_name(PicturePatch::Mode mode) {
    switch (mode) {
    case PicturePatch::Mode::whole: return "whole";
    case PicturePatch::Mode::changed: return "changed";
    case PicturePatch::Mode::box: return "box";
    }
    return "whole";
}

std::optional<PicturePatch> PictureDiff::next(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) return std::nullopt;
    // RGB24 leaves the top byte undefined: it is opaque.
    const std::uint32_t fill = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 ? 0 : kOpaque;
    const auto row = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    };
    const std::size_t w = static_cast<std::size_t>(width);
    if (width != width_ || height != height_ || last_.empty()) {
        width_ = width;
        height_ = height;
        last_.resize(w * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* in = row(y);
            std::uint32_t* out = last_.data() + static_cast<std::size_t>(y) * w;
            for (std::size_t x = 0; x < w; ++x) out[x] = in[x] | fill;
        }
        return whole();
    }
    // The rectangle round the changed pixels, and whether they all are opaque now.
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = row(y);
        const std::uint32_t* was = last_.data() + static_cast<std::size_t>(y) * w;
        if (fill == 0 && std::memcmp(in, was, w * 4) == 0) continue;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = in[x] | fill;
            if (p == was[x]) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = y;
            opaque = opaque && (p & kOpaque) == kOpaque;
        }
    }
    if (x1 < 0) return std::nullopt;
    PicturePatch patch;
    patch.mode = opaque ? PicturePatch::Mode::changed : PicturePatch::Mode::box;
    patch.x = x0;
    patch.y = y0;
    patch.width = x1 - x0 + 1;
    patch.height = y1 - y0 + 1;
    const std::size_t pw = static_cast<std::size_t>(patch.width);
    patch_.resize(pw * static_cast<std::size_t>(patch.height));
    for (int y = y0; y <= y1; ++y) {
        const std::uint32_t* in = row(y) + x0;
        std::uint32_t* was = last_.data() + static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x0);
        std::uint32_t* out = patch_.data() + static_cast<std::size_t>(y - y0) * pw;
        for (std::size_t x = 0; x < pw; ++x) {
            const std::uint32_t p = in[x] | fill;
            out[x] = opaque && p == was[x] ? 0 : p;
            was[x] = p;
        }
    }
    if (opaque) {
        const std::optional<std::uint32_t> key = unused_colour(patch_);
        patch.png = words_png(patch_.data(), patch.width, patch.height, !key, key ? &*key : nullptr);
    } else {
        patch.png = words_png(patch_.data(), patch.width, patch.height, true, nullptr);
    }
    return patch;
}

PicturePatch PictureDiff::whole() const {
    PicturePatch patch;
    patch.width = width_;
    patch.height = height_;
    if (last_.empty()) return patch;
    const bool opaque = std::all_of(last_.begin(), last_.end(), [](std::uint32_t p) { return (p & kOpaque) == kOpaque; });
    patch.png = words_png(last_.data(), width_, height_, !opaque, nullptr);
    return patch;
}

} // namespace panelhost
