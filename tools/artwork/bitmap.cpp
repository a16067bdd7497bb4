/*
 * Turns a cairo drawing into the bytes of an uncompressed BMP, in the order flatten, quantize,
 * encode_bmp. Key colours are recognised by exact equality, so flatten lifts near-black visible
 * pixels away from them, and quantize matches the reserved colours by identity and visible ones
 * only against the rest of the palette. At 4 and 8 bits encode_bmp writes the palette and indices
 * that quantize filled in; at 24 bits both are empty and it writes the RGB pixels instead.
 */
#include "bitmap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include <libimagequant.h>

namespace art {
namespace {

// Visible pixels never fall below this grey: darker would read as the key.
constexpr int kDarkestVisible = 4;
// In a mask, anything drawn darker than this is the window colour.
constexpr int kMaskWindowBelow = 20;

// Packs a colour as 0xRRGGBB, one distinct number per colour, so it can serve as a lookup key. In
// the ordered map below it also sorts colours by red, then green, then blue, which gives a
// repeatable palette order.
std::uint32_t key(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// Lifts a colour only when all three channels are under the limit: (3, 2, 0) becomes (4, 4, 4),
// while (0, 0, 9) stays as it is because it already differs from both key colours.
Rgb floor_visible(Rgb c) {
    if (c.r < kDarkestVisible && c.g < kDarkestVisible && c.b < kDarkestVisible)
        return {kDarkestVisible, kDarkestVisible, kDarkestVisible};
    return c;
}

int distance2(Rgb a, Rgb b) {
    // Weighted for the eye: green counts most, blue least.
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

void put_u16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

// The palette's free entries for the picture's visible colours.
std::vector<Rgb> visible_palette(const RgbImage& image, const std::vector<Rgb>& reserved, int capacity) {
    std::map<std::uint32_t, Rgb> distinct;
    for (Rgb c : image.pixels)
        if (std::find(reserved.begin(), reserved.end(), c) == reserved.end()) distinct.emplace(key(c), c);
    std::vector<Rgb> palette;
    // When the colours fit, they are taken exactly and the quantizer is skipped, so the picture
    // loses nothing.
    if (static_cast<int>(distinct.size()) <= capacity) {
        for (const auto& [k, c] : distinct) palette.push_back(c);
        return palette;
    }
    // libimagequant chooses the colours; the key colours stay out of its sight
    // (alpha 0) and out of its palette.
    std::vector<liq_color> rgba(image.pixels.size());
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const Rgb c = image.pixels[i];
        const bool hidden = std::find(reserved.begin(), reserved.end(), c) != reserved.end();
        rgba[i] = {c.r, c.g, c.b, static_cast<unsigned char>(hidden ? 0 : 255)};
    }
    liq_attr* attr = liq_attr_create();
    // The extra entry is for the transparent colour that the hidden pixels take up; 256 is the
    // library's upper limit. With 14 free slots it asks for 15. If nothing is hidden, all 15 may
    // come back opaque, so the copying loop stops at the capacity.
    liq_set_max_colors(attr, std::min(256, capacity + 1));
    liq_set_speed(attr, 1);
    liq_image* img = liq_image_create_rgba(attr, rgba.data(), image.width, image.height, 0);
    liq_result* result = nullptr;
    if (img == nullptr || liq_image_quantize(img, attr, &result) != LIQ_OK) {
        if (img) liq_image_destroy(img);
        liq_attr_destroy(attr);
        throw std::runtime_error("libimagequant failed");
    }
    // The palette belongs to the result, so its entries must be copied out before the result is
    // destroyed.
    const liq_palette* p = liq_get_palette(result);
    for (unsigned i = 0; i < p->count && static_cast<int>(palette.size()) < capacity; ++i)
        if (p->entries[i].a >= 128)
            palette.push_back(floor_visible({p->entries[i].r, p->entries[i].g, p->entries[i].b}));
    liq_result_destroy(result);
    liq_image_destroy(img);
    liq_attr_destroy(attr);
    return palette;
}

} // namespace

RgbImage flatten(cairo_surface_t* surface, Keying keying, Rgb matte) {
    // Finishes pending drawing, so that the pixel memory read below is up to date.
    cairo_surface_flush(surface);
    RgbImage out;
    out.width = cairo_image_surface_get_width(surface);
    out.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows are found by the stride in bytes, since cairo may pad a row beyond width * 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < out.width; ++x) {
            const std::uint32_t p = row[x];  // premultiplied 0xAARRGGBB
            const int a = p >> 24;
            if (keying != Keying::Opaque && a < 128) {
                out.pixels.push_back(kTransparent);
                continue;
            }
            // The colour is already multiplied by alpha, so only the matte is scaled, with
            // rounding. With alpha 128, channel 100 and matte 200: (200 * 127 + 127) / 255 = 100,
            // giving 200. The cap keeps a sum above 255 from wrapping round in the byte.
            auto over = [&](int premultiplied, int m) {
                return static_cast<std::uint8_t>(std::min(255, premultiplied + (m * (255 - a) + 127) / 255));
            };
            Rgb c{over((p >> 16) & 0xFF, matte.r), over((p >> 8) & 0xFF, matte.g), over(p & 0xFF, matte.b)};
            // The brightest channel decides: (19, 19, 19) becomes the window, (20, 0, 0) stays
            // visible. The window colour must bypass floor_visible, which would turn (1, 1, 1)
            // into (4, 4, 4).
            if (keying == Keying::Mask && std::max({c.r, c.g, c.b}) < kMaskWindowBelow)
                c = kMaskWindow;
            else
                c = floor_visible(c);
            out.pixels.push_back(c);
        }
    }
    return out;
}

EncodedPicture quantize(const RgbImage& image, Depth depth, bool has_mask_window) {
    EncodedPicture out;
    out.depth = depth;
    out.rgb = image;
    if (depth == Depth::Rgb24) return out;

    std::vector<Rgb> reserved{kTransparent};
    if (has_mask_window) reserved.push_back(kMaskWindow);
    const int size = depth == Depth::Indexed8 ? 256 : 16;
    // The reserved colours come first, so index 0 is transparent and index 1, when a mask needs
    // it, is the window.
    out.palette = reserved;
    for (Rgb c : visible_palette(image, reserved, size - static_cast<int>(reserved.size()))) out.palette.push_back(c);

    // Remembers the index found for each distinct colour, so the palette search runs once per
    // colour and not once per pixel.
    std::unordered_map<std::uint32_t, std::uint8_t> chosen;
    out.indices.reserve(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgb c = image.pixels[i];
        auto it = chosen.find(key(c));
        if (it == chosen.end()) {
            std::size_t best = 0;
            const auto r = std::find(reserved.begin(), reserved.end(), c);
            if (r != reserved.end()) {
                best = static_cast<std::size_t>(r - reserved.begin());
            } else {
                int best_d = -1;
                // Starts past the reserved entries, so a dark visible colour cannot be matched to
                // a key colour just because it is near. On a tie the earlier entry wins.
                for (std::size_t j = reserved.size(); j < out.palette.size(); ++j) {
                    const int d = distance2(c, out.palette[j]);
                    if (best_d < 0 || d < best_d) best_d = d, best = j;
                }
            }
            it = chosen.emplace(key(c), static_cast<std::uint8_t>(best)).first;
        }
        out.indices.push_back(it->second);
        out.rgb.pixels[i] = out.palette[it->second];
    }
    // Fills the table to its full 16 or 256 entries only after matching; black filler present
    // earlier could have attracted dark visible pixels and made them transparent.
    out.palette.resize(size, Rgb{0, 0, 0});
    return out;
}

std::vector<std::uint8_t> encode_bmp(const EncodedPicture& picture) {
    const int w = picture.rgb.width, h = picture.rgb.height;
    const int bits = static_cast<int>(picture.depth);
    // Rounds the row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes, of which 3 are padding.
    const int row_bytes = ((w * bits + 31) / 32) * 4;
    const std::uint32_t palette_bytes = static_cast<std::uint32_t>(picture.palette.size()) * 4;
    const std::uint32_t offset = 14 + 40 + palette_bytes;
    const std::uint32_t image_bytes = static_cast<std::uint32_t>(row_bytes) * h;

    std::vector<std::uint8_t> out;
    out.reserve(offset + image_bytes);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, offset + image_bytes);
    put_u32(out, 0);
    put_u32(out, offset);
    // BITMAPINFOHEADER: positive height = bottom-up rows; BI_RGB.
    put_u32(out, 40);
    put_u32(out, static_cast<std::uint32_t>(w));
    put_u32(out, static_cast<std::uint32_t>(h));
    put_u16(out, 1);
    put_u16(out, static_cast<unsigned>(bits));
    put_u32(out, 0);
    put_u32(out, image_bytes);
    put_u32(out, 2835);  // 72 dots per inch
    put_u32(out, 2835);
    put_u32(out, static_cast<std::uint32_t>(picture.palette.size()));
    put_u32(out, 0);
    for (Rgb c : picture.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (picture.depth == Depth::Rgb24) {
                const Rgb c = picture.rgb.pixels[i];
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
            } else if (picture.depth == Depth::Indexed8) {
                out.push_back(picture.indices[i]);
            } else if (x % 2 == 0) {
                // Two pixels share a byte, the left one in the high half: indices 5 and 9 give
                // 0x59. An odd width leaves the last low half zero.
                out.push_back(static_cast<std::uint8_t>(picture.indices[i] << 4));
            } else {
                out.back() |= picture.indices[i] & 0x0F;
            }
        }
        out.resize(start + row_bytes, 0);
    }
    return out;
}

} // namespace art
