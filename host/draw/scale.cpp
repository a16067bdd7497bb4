#include "host/draw/scale.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The separable convolution of `params` in two passes: each row of the
// picture that the part needs filtered across once (the sums kept in 16.16),
// then those rows filtered down. Each pixel is a function of its place
// alone, so a part is the part of the whole; against pixman, which rounds the
// product of the two weights of every tap, a channel differs by at most 1.
// The part `part` of `to` from `from` (outside the picture: transparent).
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
    const auto w = static_cast<std::size_t>(part.w);
    std::vector<Tap> columns(w);
    for (std::size_t i = 0; i < w; ++i) columns[i] = tap_of(part.x + static_cast<int>(i), scale_x, tx, bx);
    // The picture's rows the part reaches, filtered across: 4 channels a pixel.
    const int first_row = std::max(0, tap_of(part.y, scale_y, ty, by).first);
    const int last_row = std::min(fh, tap_of(part.y + part.h - 1, scale_y, ty, by).first + ty);
    if (last_row <= first_row) {
        for (int row = part.y; row < part.y + part.h; ++row)
            std::memset(dst + static_cast<std::ptrdiff_t>(row) * to_stride + part.x * 4, 0, w * 4);
        return;
    }
    std::vector<std::int32_t> across(static_cast<std::size_t>(last_row - first_row) * w * 4);
    for (int sy = first_row; sy < last_row; ++sy) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(sy) * from_stride);
        std::int32_t* out = across.data() + static_cast<std::size_t>(sy - first_row) * w * 4;
        for (std::size_t i = 0; i < w; ++i, out += 4) {
            const Tap c = columns[i];
            const pixman_fixed_t* fx = fx_base + static_cast<std::ptrdiff_t>(c.phase) * tx;
            const int j0 = std::max(0, -c.first), j1 = std::min(tx, fw - c.first);
            std::int32_t sa = 0, sr = 0, sg = 0, sb = 0;
            for (int j = j0; j < j1; ++j) {
                const std::uint32_t p = line[c.first + j] | opaque;
                const std::int32_t f = fx[j];
                sa += static_cast<std::int32_t>(p >> 24) * f;
                sr += static_cast<std::int32_t>((p >> 16) & 0xFF) * f;
                sg += static_cast<std::int32_t>((p >> 8) & 0xFF) * f;
                sb += static_cast<std::int32_t>(p & 0xFF) * f;
            }
            out[0] = sa;
            out[1] = sr;
            out[2] = sg;
            out[3] = sb;
        }
    }
    const auto channel = [](std::int64_t total) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>((total + (std::int64_t{1} << 31)) >> 32, 0, 0xFF));
    };
    for (int row = part.y; row < part.y + part.h; ++row) {
        const Tap r = tap_of(row, scale_y, ty, by);
        const pixman_fixed_t* fy = fy_base + static_cast<std::ptrdiff_t>(r.phase) * ty;
        const int k0 = std::max(0, -r.first), k1 = std::min(ty, fh - r.first);
        auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(row) * to_stride) + part.x;
        for (std::size_t i = 0; i < w; ++i) {
            std::int64_t sa = 0, sr = 0, sg = 0, sb = 0;
            for (int k = k0; k < k1; ++k) {
                const std::int32_t* a = across.data() + (static_cast<std::size_t>(r.first + k - first_row) * w + i) * 4;
                const std::int64_t f = fy[k];
                sa += a[0] * f;
                sr += a[1] * f;
                sg += a[2] * f;
                sb += a[3] * f;
            }
            out[i] = channel(sa) << 24 | channel(sr) << 16 | channel(sg) << 8 | channel(sb);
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
