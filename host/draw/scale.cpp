#include "host/draw/scale.h"

#include "host/draw/wide_lanes.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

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

// A row of the picture filtered across, for each column of the part: the
// sums of its taps, four channels a pixel in the order of their bytes (blue
// first), each in 16.16.
struct Across {
    const std::uint32_t* line;
    int width;                       // the picture's
    const pixman_fixed_t* filters;   // the phases' taps
    int taps;
    std::uint32_t opaque;            // or'ed into every pixel
};

void filter_across(const Across& a, const std::vector<Tap>& columns, std::int32_t* out) {
    for (const Tap& c : columns) {
        const pixman_fixed_t* fx = a.filters + static_cast<std::ptrdiff_t>(c.phase) * a.taps;
        const int j0 = std::max(0, -c.first), j1 = std::min(a.taps, a.width - c.first);
        std::int32_t sum[4] = {0, 0, 0, 0};
        for (int j = j0; j < j1; ++j) {
            const std::uint32_t p = a.line[c.first + j] | a.opaque;
            for (int k = 0; k < 4; ++k) sum[k] += static_cast<std::int32_t>((p >> (8 * k)) & 0xFF) * fx[j];
        }
        std::memcpy(out, sum, sizeof sum);
        out += 4;
    }
}

// The filtered rows of one row of the part filtered down: each channel the
// sum of its taps, rounded from 32.32, within 0 to 255.
struct Down {
    const std::int32_t* rows;        // `across`
    std::ptrdiff_t row;              // the row of `across` of the first tap
    std::size_t width;               // pixels a row of `across`
    const pixman_fixed_t* filter;    // the phase's taps
    int first, last;                 // the taps inside the picture
};

void filter_down(const Down& d, std::uint32_t* out) {
    for (std::size_t i = 0; i < d.width; ++i) {
        std::int64_t sum[4] = {0, 0, 0, 0};
        for (int k = d.first; k < d.last; ++k) {
            const std::int32_t* a = d.rows + ((d.row + k) * static_cast<std::ptrdiff_t>(d.width) + static_cast<std::ptrdiff_t>(i)) * 4;
            for (int c = 0; c < 4; ++c) sum[c] += a[c] * std::int64_t{d.filter[k]};
        }
        std::uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
            p |= static_cast<std::uint32_t>(std::clamp<std::int64_t>((sum[c] + (std::int64_t{1} << 31)) >> 32, 0, 0xFF))
                 << (8 * c);
        out[i] = p;
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PANELHOST_SCALE_AVX2 1
#define AVX2 __attribute__((target("avx2")))

// The same sums, a pixel's four channels side by side.
AVX2 void filter_across_avx2(const Across& a, const std::vector<Tap>& columns, std::int32_t* out) {
    for (const Tap& c : columns) {
        const pixman_fixed_t* fx = a.filters + static_cast<std::ptrdiff_t>(c.phase) * a.taps;
        const int j0 = std::max(0, -c.first), j1 = std::min(a.taps, a.width - c.first);
        __m128i sum = _mm_setzero_si128();
        for (int j = j0; j < j1; ++j) {
            const __m128i p = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(a.line[c.first + j] | a.opaque)));
            sum = _mm_add_epi32(sum, _mm_mullo_epi32(p, _mm_set1_epi32(fx[j])));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sum);
        out += 4;
    }
}

AVX2 void filter_down_avx2(const Down& d, std::uint32_t* out) {
    const __m256i half = _mm256_set1_epi64x(std::int64_t{1} << 31);
    const __m256i high_halves = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
    for (std::size_t i = 0; i < d.width; ++i) {
        __m256i sum = _mm256_setzero_si256();
        for (int k = d.first; k < d.last; ++k) {
            const std::int32_t* a = d.rows + ((d.row + k) * static_cast<std::ptrdiff_t>(d.width) + static_cast<std::ptrdiff_t>(i)) * 4;
            const __m256i v = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
            sum = _mm256_add_epi64(sum, _mm256_mul_epi32(v, _mm256_set1_epi64x(d.filter[k])));
        }
        // (sum + 2^31) >> 32, signed: the high halves of the 64-bit sums.
        __m128i c = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_add_epi64(sum, half), high_halves));
        c = _mm_min_epi32(_mm_max_epi32(c, _mm_setzero_si128()), _mm_set1_epi32(0xFF));
        c = _mm_packus_epi32(c, c);
        out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
    }
}
#undef AVX2

#endif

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
#ifdef PANELHOST_SCALE_AVX2
    const bool wide = wide_lanes();
#else
    const bool wide = false;
#endif
    for (int sy = first_row; sy < last_row; ++sy) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(sy) * from_stride);
        std::int32_t* out = across.data() + static_cast<std::size_t>(sy - first_row) * w * 4;
        const Across a{line, fw, fx_base, tx, opaque};
#ifdef PANELHOST_SCALE_AVX2
        if (wide) {
            filter_across_avx2(a, columns, out);
            continue;
        }
#endif
        filter_across(a, columns, out);
    }
    for (int row = part.y; row < part.y + part.h; ++row) {
        const Tap r = tap_of(row, scale_y, ty, by);
        const Down d{across.data(), r.first - first_row, w, fy_base + static_cast<std::ptrdiff_t>(r.phase) * ty, std::max(0, -r.first),
                     std::min(ty, fh - r.first)};
        auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(row) * to_stride) + part.x;
#ifdef PANELHOST_SCALE_AVX2
        if (wide) {
            filter_down_avx2(d, out);
            continue;
        }
#endif
        filter_down(d, out);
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
