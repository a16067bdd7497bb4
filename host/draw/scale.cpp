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

// Where a pixel of the box samples the picture along one axis, as pixman's
// separable convolution places it: the first tap and the filter phase.
struct Tap {
    int first;
    int phase;
};

// Pixman's separable convolution for a scale transform of factor `scale`
// (16.16): the box's pixel centre mapped into the picture, rounded to the
// middle of its phase, its first tap `taps` wide.
Tap tap_of(int at, pixman_fixed_t scale, int taps, int bits) {
    const std::int64_t centre = (static_cast<std::int64_t>(at) << 16) + 0x8000;
    const auto v = static_cast<pixman_fixed_t>((scale * centre + 0x8000) >> 16);
    const int shift = 16 - bits;
    const pixman_fixed_t x = ((v >> shift) << shift) + ((1 << shift) >> 1);
    const pixman_fixed_t offset = ((taps << 16) - pixman_fixed_1) >> 1;
    return {pixman_fixed_to_int(x - pixman_fixed_e - offset), (x & 0xFFFF) >> shift};
}

// The separable convolution of `params` computed as pixman computes it, pixel
// for pixel (the same sums and roundings), only without its per-pixel set-up:
// the part `part` of `to` from `from` (outside the picture: transparent).
void convolve(cairo_surface_t* to, cairo_surface_t* from, const std::vector<pixman_fixed_t>& params,
              pixman_fixed_t scale_x, pixman_fixed_t scale_y, const PictureBox& part) {
    const int tx = pixman_fixed_to_int(params[0]), ty = pixman_fixed_to_int(params[1]);
    const int bx = pixman_fixed_to_int(params[2]), by = pixman_fixed_to_int(params[3]);
    const pixman_fixed_t* fx_base = params.data() + 4;
    const pixman_fixed_t* fy_base = fx_base + (static_cast<std::size_t>(tx) << bx);
    const int fw = cairo_image_surface_get_width(from), fh = cairo_image_surface_get_height(from);
    const int from_stride = cairo_image_surface_get_stride(from), to_stride = cairo_image_surface_get_stride(to);
    const unsigned char* src = cairo_image_surface_get_data(from);
    unsigned char* dst = cairo_image_surface_get_data(to);
    const std::uint32_t opaque = cairo_image_surface_get_format(from) == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
    std::vector<Tap> columns(static_cast<std::size_t>(part.w));
    for (int i = 0; i < part.w; ++i) columns[static_cast<std::size_t>(i)] = tap_of(part.x + i, scale_x, tx, bx);
    for (int row = part.y; row < part.y + part.h; ++row) {
        const Tap r = tap_of(row, scale_y, ty, by);
        const pixman_fixed_t* fy_row = fy_base + static_cast<std::ptrdiff_t>(r.phase) * ty;
        auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(row) * to_stride);
        for (int i = 0; i < part.w; ++i) {
            const Tap c = columns[static_cast<std::size_t>(i)];
            const pixman_fixed_t* fx_row = fx_base + static_cast<std::ptrdiff_t>(c.phase) * tx;
            int sa = 0, sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < ty; ++k) {
                const int sy = r.first + k;
                const std::int64_t fy = fy_row[k];
                if (fy == 0 || sy < 0 || sy >= fh) continue;
                const auto* line = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(sy) * from_stride);
                for (int j = 0; j < tx; ++j) {
                    const int sx = c.first + j;
                    const pixman_fixed_t fxv = fx_row[j];
                    if (fxv == 0 || sx < 0 || sx >= fw) continue;
                    const auto f = static_cast<pixman_fixed_t>((fxv * fy + 0x8000) >> 16);
                    const std::uint32_t p = line[sx] | opaque;
                    sa += static_cast<int>(p >> 24) * f;
                    sr += static_cast<int>((p >> 16) & 0xFF) * f;
                    sg += static_cast<int>((p >> 8) & 0xFF) * f;
                    sb += static_cast<int>(p & 0xFF) * f;
                }
            }
            const auto channel = [](int total) { return static_cast<std::uint32_t>(std::clamp((total + 0x8000) >> 16, 0, 0xFF)); };
            out[part.x + i] = channel(sa) << 24 | channel(sr) << 16 | channel(sg) << 8 | channel(sb);
        }
    }
}

} // namespace

void scale_picture(cairo_surface_t* to, cairo_surface_t* from, const PictureBox& part, bool by_pixman) {
    if (part.empty()) return;
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const double sx = double(cairo_image_surface_get_width(from)) / cairo_image_surface_get_width(to);
    const double sy = double(cairo_image_surface_get_height(from)) / cairo_image_surface_get_height(to);
    const double wx = filter_width(sx), wy = filter_width(sy);
    if (!by_pixman && (wx != 1.0 || wy != 1.0)) {
        convolve(to, from, box_filter(wx, wy), pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), part);
        cairo_surface_mark_dirty_rectangle(to, part.x, part.y, part.w, part.h);
        return;
    }
    pixman_image_t* src = image_of(from);
    pixman_image_t* dst = image_of(to);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(src, &t);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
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
