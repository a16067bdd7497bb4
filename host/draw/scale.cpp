#include "host/draw/scale.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace panelhost {
namespace {

pixman_image_t* image_of(cairo_surface_t* s) {
    const pixman_format_code_t format =
        cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24 ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
    return pixman_image_create_bits(format, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
                                    reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s)),
                                    cairo_image_surface_get_stride(s));
}

// The width of the box filter, in the picture's pixels: at most 16 (slow
// beyond), and 1 (the bilinear filter) down to 3/4 of the picture's size.
double filter_width(double scale) {
    if (scale > 16.0) return 16.0;
    return scale < 1.0 / 0.75 ? 1.0 : scale;
}

// The box filter of width r over pixels taken as boxes: how much of the
// pixel whose centre is x from the sample lies under it.
double box_kernel(double x, double r) {
    return std::max(0.0, std::min(std::min(r, 1.0), std::min((r + 1) / 2 - x, (r + 1) / 2 + x)));
}

int box_taps(double r) { return r < 1.0 ? 2 : static_cast<int>(std::ceil(r + 1)); }

// The taps of each subpixel phase of the box filter of width r, normalized
// to one (any rounding error on the centre tap).
void box_phases(double r, int taps, int bits, pixman_fixed_t* out) {
    const int phases = 1 << bits;
    for (int i = 0; i < phases; ++i, out += taps) {
        const double frac = (i + 0.5) / phases;
        const double left = std::ceil(frac - taps / 2.0 - 0.5) - frac + 0.5;  // the left-most tap's centre
        double total = 0;
        for (int j = 0; j < taps; ++j) {
            const double v = box_kernel(left + j, r);
            total += v;
            out[j] = pixman_double_to_fixed(v);
        }
        pixman_fixed_t sum = 0;
        for (int j = 0; j < taps; ++j) sum += (out[j] = static_cast<pixman_fixed_t>(out[j] * (1 / total)));
        out[taps / 2] += pixman_fixed_1 - sum;
    }
}

// Pixman's separable convolution parameters for box filters of widths rx, ry.
std::vector<pixman_fixed_t> box_filter(double rx, double ry) {
    const auto bits = [](double r, int taps) {
        int b = 0;
        if (taps > 1)
            while (r * (1 << b) <= 128.0) ++b;
        return b;
    };
    const int tx = box_taps(rx), ty = box_taps(ry), bx = bits(rx, tx), by = bits(ry, ty);
    const std::size_t nx = static_cast<std::size_t>(tx) << bx, ny = static_cast<std::size_t>(ty) << by;
    std::vector<pixman_fixed_t> p(4 + nx + ny);
    p[0] = pixman_int_to_fixed(tx);
    p[1] = pixman_int_to_fixed(ty);
    p[2] = pixman_int_to_fixed(bx);
    p[3] = pixman_int_to_fixed(by);
    box_phases(rx, tx, bx, p.data() + 4);
    box_phases(ry, ty, by, p.data() + 4 + nx);
    return p;
}

} // namespace

void scale_picture(cairo_surface_t* to, cairo_surface_t* from, const PictureBox& part) {
    if (part.empty()) return;
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    pixman_image_t* src = image_of(from);
    pixman_image_t* dst = image_of(to);
    const double sx = double(cairo_image_surface_get_width(from)) / cairo_image_surface_get_width(to);
    const double sy = double(cairo_image_surface_get_height(from)) / cairo_image_surface_get_height(to);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(src, &t);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    const double wx = filter_width(sx), wy = filter_width(sy);
    if (wx == 1.0 && wy == 1.0) {
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    } else {
        const std::vector<pixman_fixed_t> params = box_filter(wx, wy);
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(), static_cast<int>(params.size()));
    }
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, part.x, part.y, 0, 0, part.x, part.y, part.w, part.h);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    cairo_surface_mark_dirty_rectangle(to, part.x, part.y, part.w, part.h);
}

} // namespace panelhost
