#include "host/draw/turn.h"

#include "host/draw/cairo_handles.h"
#include "host/draw/wide_lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace panelhost {
namespace {

// 16.16 fixed point, as pixman's positions.
using Fixed = std::int32_t;
constexpr Fixed kHalf = 0x8000;
constexpr int kBorder = 2;  // pixels of nothing round a picture: a sample needs no bounds check

// A matrix entry in 16.16, rounded to nearest as cairo converts its matrices.
Fixed to_fixed(double d) { return static_cast<Fixed>(std::nearbyint(d * 65536.0)); }

// The picture's premultiplied pixels inside a border of nothing.
struct Padded {
    std::vector<std::uint32_t> words;
    int width = 0, height = 0, pitch = 0;  // the picture's size; words a row

    // The top left of the 2 x 2 pixels whose top left is (x, y): positions
    // beyond the border move onto it, where every pixel is nothing as the
    // ones they stand for.
    const std::uint32_t* at(int x, int y) const {
        x = std::clamp(x, -kBorder, width);
        y = std::clamp(y, -kBorder, height);
        return words.data() + static_cast<std::ptrdiff_t>(y + kBorder) * pitch + (x + kBorder);
    }
};

#if defined(__SSE2__)
// pixman's bilinear interpolation (7-bit weights, each channel the sum of
// the four products shifted by 14, truncated): vertically in 16 bits, then
// horizontally in 32.
inline std::uint32_t bilinear(const std::uint32_t* top, const std::uint32_t* bottom, int distx, int disty) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)), zero);
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(static_cast<short>(128 - disty))),
                                    _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(disty))));
    // (left, right) of each channel side by side, times (128 - distx, distx).
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_unpackhi_epi64(v, v));
    const __m128i sums = _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32((distx << 16) | (128 - distx))), 14);
    const __m128i s16 = _mm_packs_epi32(sums, sums);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(s16, s16)));
}
#else
inline std::uint32_t bilinear(const std::uint32_t* top, const std::uint32_t* bottom, int distx, int disty) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = [shift](std::uint32_t p) { return static_cast<int>((p >> shift) & 0xff); };
        const int left = c(top[0]) * (128 - disty) + c(bottom[0]) * disty;
        const int right = c(top[1]) * (128 - disty) + c(bottom[1]) * disty;
        out |= static_cast<std::uint32_t>((left * (128 - distx) + right * distx) >> 14) << shift;
    }
    return out;
}
#endif

// Samples of `p` from position (u, v), a pixel apart by (ux, uy), into the
// `n` pixels of `row` (which hold nothing).
void sample_pixels(std::uint32_t* row, int n, Fixed u, Fixed v, Fixed ux, Fixed uy, const Padded& p) {
    for (int x = 0; x < n; ++x, u += ux, v += uy) {
        const Fixed sx = u - kHalf, sy = v - kHalf;
        const std::uint32_t* top = p.at(sx >> 16, sy >> 16);
        const std::uint32_t* bottom = top + p.pitch;
        if ((top[0] | top[1] | bottom[0] | bottom[1]) == 0) continue;
        row[x] = bilinear(top, bottom, (sx >> 9) & 0x7f, (sy >> 9) & 0x7f);
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PANELHOST_TURN_AVX2 1
#define AVX2 __attribute__((target("avx2")))

// The same arithmetic eight pixels at a time: each pixel's two pairs of
// neighbours loaded as they lie (a row's pair is 8 bytes), gathered into
// vectors of top left, top right, bottom left and bottom right pixels; the
// vertical blend in 16 bits, the horizontal one in 32.
AVX2 inline __m256i blend8(__m256i wy, __m256i wx, __m256i t, __m256i r, __m256i b, __m256i q) {
    const __m256i full = _mm256_set1_epi16(128);
    const __m256i iwy = _mm256_sub_epi16(full, wy), iwx = _mm256_sub_epi16(full, wx);
    const __m256i left = _mm256_add_epi16(_mm256_mullo_epi16(t, iwy), _mm256_mullo_epi16(b, wy));
    const __m256i right = _mm256_add_epi16(_mm256_mullo_epi16(r, iwy), _mm256_mullo_epi16(q, wy));
    const __m256i lo =
        _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(left, right), _mm256_unpacklo_epi16(iwx, wx)), 14);
    const __m256i hi =
        _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(left, right), _mm256_unpackhi_epi16(iwx, wx)), 14);
    return _mm256_packus_epi32(lo, hi);  // the channels back in their order
}

// Four pixels' pairs (left, right), as loaded, to (lefts, rights) of eight.
AVX2 inline void split_pairs(__m256i first4, __m256i last4, __m256i& lefts, __m256i& rights) {
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(first4, order), b = _mm256_permutevar8x32_epi32(last4, order);
    lefts = _mm256_permute2x128_si256(a, b, 0x20);
    rights = _mm256_permute2x128_si256(a, b, 0x31);
}

// The pairs of four pixels, at[0] to at[3] words from `base`.
AVX2 inline __m256i four_pairs(const std::uint32_t* base, const int* at) {
    const auto pair = [base](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i)); };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(at[0]), pair(at[1]))),
                                   _mm_unpacklo_epi64(pair(at[2]), pair(at[3])), 1);
}

AVX2 void sample_pixels_avx2(std::uint32_t* row, int n, Fixed u, Fixed v, Fixed ux, Fixed uy, const Padded& p) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vu = _mm256_add_epi32(_mm256_set1_epi32(u - kHalf), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(ux)));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v - kHalf), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(uy)));
    const __m256i step_u = _mm256_set1_epi32(ux * 8), step_v = _mm256_set1_epi32(uy * 8);
    const __m256i low = _mm256_set1_epi32(-kBorder);
    const __m256i right_edge = _mm256_set1_epi32(p.width), bottom_edge = _mm256_set1_epi32(p.height);
    const __m256i pitch = _mm256_set1_epi32(p.pitch), seven_bits = _mm256_set1_epi32(0x7f);
    const __m256i origin = _mm256_set1_epi32(kBorder * p.pitch + kBorder), zero = _mm256_setzero_si256();
    const std::uint32_t* base = p.words.data();
    const std::ptrdiff_t down = p.pitch;
    alignas(32) int at[8];
    int x = 0;
    for (; x < n; x += 8) {
        const __m256i px = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vu, 16), low), right_edge);
        const __m256i py = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vv, 16), low), bottom_edge);
        const __m256i wx = _mm256_and_si256(_mm256_srai_epi32(vu, 9), seven_bits);
        const __m256i wy = _mm256_and_si256(_mm256_srai_epi32(vv, 9), seven_bits);
        vu = _mm256_add_epi32(vu, step_u);
        vv = _mm256_add_epi32(vv, step_v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                           _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(py, pitch), px), origin));
        __m256i tl, tr, bl, br;
        split_pairs(four_pairs(base, at), four_pairs(base, at + 4), tl, tr);
        split_pairs(four_pairs(base + down, at), four_pairs(base + down, at + 4), bl, br);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br));
        if (_mm256_testz_si256(any, any)) continue;  // nothing of the picture here
        // Each pixel's weights in the 16-bit lanes of its four channels, in
        // the order unpacking its bytes gives.
        const __m256i wy2 = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
        const __m256i wx2 = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
        const __m256i s_lo = blend8(_mm256_unpacklo_epi32(wy2, wy2), _mm256_unpacklo_epi32(wx2, wx2),
                                    _mm256_unpacklo_epi8(tl, zero), _mm256_unpacklo_epi8(tr, zero),
                                    _mm256_unpacklo_epi8(bl, zero), _mm256_unpacklo_epi8(br, zero));
        const __m256i s_hi = blend8(_mm256_unpackhi_epi32(wy2, wy2), _mm256_unpackhi_epi32(wx2, wx2),
                                    _mm256_unpackhi_epi8(tl, zero), _mm256_unpackhi_epi8(tr, zero),
                                    _mm256_unpackhi_epi8(bl, zero), _mm256_unpackhi_epi8(br, zero));
        const __m256i samples = _mm256_packus_epi16(s_lo, s_hi);
        if (x + 8 <= n) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), samples);
        } else {
            // The row's last pixels: the lanes beyond it sampled the border, and are not stored.
            const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - x), lanes);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row + x), inside, samples);
        }
    }
}
#undef AVX2

#endif

void sample_span(std::uint32_t* row, int n, Fixed u, Fixed v, Fixed ux, Fixed uy, const Padded& p) {
#ifdef PANELHOST_TURN_AVX2
    if (wide_lanes()) return sample_pixels_avx2(row, n, u, v, ux, uy, p);
#endif
    sample_pixels(row, n, u, v, ux, uy, p);
}

// Columns [x0, x1) of a row where a sample of a w x h picture may be other
// than nothing: the picture position (a x + b, c x + d) of a pixel centre lies
// within half a pixel of the picture. One pixel wider on each side than the
// exact bounds; every sample is taken as it is, inside them or not.
void reach(double a, double b, double c, double d, int w, int h, int& x0, int& x1) {
    double lo = -1e9, hi = 1e9;
    const auto within = [&lo, &hi](double k, double base, double min, double max) {
        if (std::fabs(k) < 1e-12) {
            if (base <= min || base >= max) hi = lo - 1;
            return;
        }
        double t0 = (min - base) / k, t1 = (max - base) / k;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    };
    within(a, b, -0.5, w + 0.5);
    within(c, d, -0.5, h + 0.5);
    if (hi < lo) {
        x1 = x0;
        return;
    }
    x0 = std::max(x0, static_cast<int>(std::floor(lo)) - 1);
    x1 = std::min(x1, static_cast<int>(std::ceil(hi)) + 2);
}

bool whole(double d) { return std::floor(d) == d && std::fabs(d) < 1e6; }

bool finite_and_near(const cairo_matrix_t& m) {
    for (double d : {m.xx, m.xy, m.yx, m.yy, m.x0, m.y0})
        if (!std::isfinite(d) || std::fabs(d) > 16384) return false;
    return true;
}

// The picture's placement: the matrix back from user space, and the box
// round the turned picture, a pixel wider for the samples at its edge.
struct Placement {
    cairo_matrix_t inv;
    int x, y, w, h;
};

// False where cairo must draw the picture.
bool placed(const cairo_matrix_t& m, int w, int h, Placement& out) {
    cairo_matrix_t inv = m;
    if (!finite_and_near(m) || cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS || !finite_and_near(inv))
        return false;
    // Placements along the axes or across them (quarter turns) cairo may
    // draw with other samples (unfiltered at whole pixels), scales below three
    // quarters with a box filter.
    if (std::fabs(inv.xy) < 1e-6 || std::fabs(inv.yx) < 1e-6 || std::fabs(inv.xx) < 1e-6 || std::fabs(inv.yy) < 1e-6)
        return false;
    if (std::hypot(inv.xx, inv.xy) >= 1 / 0.75 || std::hypot(inv.yx, inv.yy) >= 1 / 0.75) return false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int corner = 0; corner < 4; ++corner) {
        double x = corner & 1 ? w : 0, y = corner & 2 ? h : 0;
        cairo_matrix_transform_point(&m, &x, &y);
        x0 = corner == 0 ? x : std::min(x0, x);
        y0 = corner == 0 ? y : std::min(y0, y);
        x1 = corner == 0 ? x : std::max(x1, x);
        y1 = corner == 0 ? y : std::max(y1, y);
    }
    out.inv = inv;
    out.x = static_cast<int>(std::floor(x0)) - 1;
    out.y = static_cast<int>(std::floor(y0)) - 1;
    out.w = static_cast<int>(std::ceil(x1)) + 1 - out.x;
    out.h = static_cast<int>(std::ceil(y1)) + 1 - out.y;
    return static_cast<double>(out.w) * out.h <= 16.0 * 1024 * 1024;
}

} // namespace

struct TurnedPictures::Turned {
    Padded padded;
    Surface layer;       // the picture turned at its last placement; none yet
    cairo_matrix_t m{};  // that placement
    int x = 0, y = 0;    // the layer's top left, in user space
};

bool same_placement(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.xy == b.xy && a.yx == b.yx && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

TurnedPictures::TurnedPictures() = default;
TurnedPictures::~TurnedPictures() = default;

bool TurnedPictures::takes(const cairo_matrix_t& m, int w, int h) {
    Placement place;
    return placed(m, w, h, place);
}

bool TurnedPictures::paint(cairo_t* cr, cairo_surface_t* picture, const cairo_matrix_t& m) {
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
    if (cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
        return false;
    // Pixel centres of user space must be the device's.
    cairo_surface_t* target = cairo_get_group_target(cr);
    double ox = 0, oy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (!whole(ox) || !whole(oy) || sx != 1 || sy != 1 || ctm.xx != 1 || ctm.yy != 1 || ctm.xy != 0 ||
        ctm.yx != 0 || !whole(ctm.x0) || !whole(ctm.y0))
        return false;
    const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    Placement place;
    if (!placed(m, w, h, place)) return false;
    const cairo_matrix_t& inv = place.inv;
    const int bx = place.x, by = place.y, bw = place.w, bh = place.h;

    std::unique_ptr<Turned>& slot = pictures_[picture];
    if (!slot) {
        cairo_surface_flush(picture);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        if (data == nullptr) return false;
        slot = std::make_unique<Turned>();
        Padded& p = slot->padded;
        p.width = w;
        p.height = h;
        p.pitch = w + 2 * kBorder;
        p.words.assign(static_cast<std::size_t>(p.pitch) * (h + 2 * kBorder), 0);
        const int stride = cairo_image_surface_get_stride(picture);
        for (int row = 0; row < h; ++row)
            std::memcpy(p.words.data() + static_cast<std::size_t>(row + kBorder) * p.pitch + kBorder,
                        data + static_cast<std::ptrdiff_t>(row) * stride, static_cast<std::size_t>(w) * 4);
    }
    Turned& t = *slot;
    if (!t.layer || !same_placement(t.m, m)) {
        if (!t.layer || cairo_image_surface_get_width(t.layer.get()) != bw ||
            cairo_image_surface_get_height(t.layer.get()) != bh)
            t.layer.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bw, bh));
        if (cairo_surface_status(t.layer.get()) != CAIRO_STATUS_SUCCESS) {
            t.layer.reset();
            return false;
        }
        cairo_surface_flush(t.layer.get());
        unsigned char* out = cairo_image_surface_get_data(t.layer.get());
        const int stride = cairo_image_surface_get_stride(t.layer.get());
        std::memset(out, 0, static_cast<std::size_t>(stride) * bh);
        // A pixel to the next, as pixman steps along a row.
        const Fixed ux = to_fixed(inv.xx), uy = to_fixed(inv.yx);
        for (int row = 0; row < bh; ++row) {
            const double cy = by + row + 0.5;
            int from = 0, to = bw;
            // Picture position of the centre of column x: (a x + b, c x + d).
            reach(inv.xx, inv.xy * cy + inv.x0 + inv.xx * (bx + 0.5), inv.yx, inv.yy * cy + inv.y0 + inv.yx * (bx + 0.5),
                  w, h, from, to);
            if (to <= from) continue;
            // Each row starts from the exact position of its first centre
            // (pixman from a rounded transform: a step apart at most).
            const double cx = bx + from + 0.5;
            const Fixed u = to_fixed(inv.xx * cx + inv.xy * cy + inv.x0);
            const Fixed v = to_fixed(inv.yx * cx + inv.yy * cy + inv.y0);
            sample_span(reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(row) * stride) + from,
                        to - from, u, v, ux, uy, t.padded);
        }
        cairo_surface_mark_dirty(t.layer.get());
        t.m = m;
        t.x = bx;
        t.y = by;
    }
    cairo_save(cr);
    cairo_set_source_surface(cr, t.layer.get(), t.x, t.y);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

} // namespace panelhost
