// From a drawn picture to the bytes of a Windows bitmap resource.
//
// The host draws every bitmap with colour keying: pure black (0, 0, 0) is
// transparent, so nothing that is meant to be seen may be pure black, and a
// mask is pure black outside its window and RGB (1, 1, 1) inside it. Drawing
// happens in cairo with an alpha channel; flatten() turns that into keyed
// RGB, quantize() into a palette that keeps the two key colours exact, and
// encode_bmp() into a BMP file (BITMAPFILEHEADER, BITMAPINFOHEADER, palette,
// bottom-up rows padded to four bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

namespace art {

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
};

constexpr Rgb kTransparent{0, 0, 0};  // the host's colour key
constexpr Rgb kMaskWindow{1, 1, 1};   // a mask's "picture shows here"

// How the alpha channel of a drawing becomes keyed colour.
enum class Keying {
    Opaque,  // every pixel is seen; what is left transparent gets the matte colour
    Keyed,   // less than half covered: transparent; else composited over the matte
    Mask,    // as Keyed; visible pixels darker than a faint grey become the window colour
};

enum class Depth { Indexed4 = 4, Indexed8 = 8, Rgb24 = 24 };

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // top-down rows
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An indexed or true-colour picture, ready to encode.
struct EncodedPicture {
    RgbImage rgb;                  // what the BMP decodes to
    std::vector<Rgb> palette;      // empty for 24 bits
    std::vector<std::uint8_t> indices;
    Depth depth = Depth::Indexed8;
};

RgbImage flatten(cairo_surface_t* surface, Keying keying, Rgb matte);
EncodedPicture quantize(const RgbImage& image, Depth depth, bool has_mask_window);
std::vector<std::uint8_t> encode_bmp(const EncodedPicture& picture);

} // namespace art
