// Turned pictures: drawn as cairo draws them (within two levels a channel,
// the rounding of the position), the same whatever the clip, the same when
// composed again from the kept layer, and left to cairo where cairo filters
// otherwise. The drawing's eight-lane paths (turned pictures, the panel's box
// filter) give the bytes of their one-pixel paths.
#include "host/draw/cairo_handles.h"
#include "host/draw/png.h"
#include "host/draw/scale.h"
#include "host/draw/turn.h"
#include "host/draw/wide_lanes.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using panelhost::Context;
using panelhost::Surface;

// A needle-like picture: opaque and half-transparent stripes, edges of
// every alpha, transparent margins.
Surface picture(int w, int h) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_surface_flush(s.get());
    auto* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = x < 2 || y < 1 || x >= w - 2 ? 0 : (x * 37 + y * 11) % 3 == 0 ? 128 : 255;
            const std::uint32_t r = (x * 255 / w) * a / 255, g = (y * 255 / h) * a / 255, b = ((x + y) % 7) * 30 * a / 255;
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = a << 24 | r << 16 | g << 8 | b;
        }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// A target with something on it to draw over.
Surface target(cairo_format_t format, int w, int h) {
    Surface s(cairo_image_surface_create(format, w, h));
    Context cr(cairo_create(s.get()));
    cairo_set_source_rgb(cr.get(), 0.2, 0.4, 0.6);
    cairo_paint(cr.get());
    cairo_set_source_rgba(cr.get(), 0.9, 0.1, 0.0, 0.5);
    cairo_rectangle(cr.get(), 5, 5, w / 2.0, h / 3.0);
    cairo_fill(cr.get());
    return s;
}

cairo_matrix_t placement(double x, double y, double degrees, double scale, double pivot_x, double pivot_y) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, x, y);
    cairo_matrix_rotate(&m, degrees * kPi / 180.0);
    cairo_matrix_scale(&m, scale, scale);
    cairo_matrix_translate(&m, -pivot_x, -pivot_y);
    return m;
}

struct Box {
    int x, y, w, h;
};

// Draws on a fresh target, clipped to `clip`, by `turned` or (null) by cairo.
Surface draw(panelhost::TurnedPictures* turned, cairo_surface_t* pic, cairo_format_t format, const cairo_matrix_t& m,
             const Box& clip, bool* painted = nullptr) {
    Surface s = target(format, 120, 90);
    Context cr(cairo_create(s.get()));
    cairo_rectangle(cr.get(), clip.x, clip.y, clip.w, clip.h);
    cairo_clip(cr.get());
    if (turned != nullptr) {
        const bool ok = turned->paint(cr.get(), pic, m);
        if (painted != nullptr) *painted = ok;
    } else {
        cairo_set_matrix(cr.get(), &m);
        cairo_set_source_surface(cr.get(), pic, 0, 0);
        cairo_paint(cr.get());
    }
    cairo_surface_flush(s.get());
    return s;
}

// The largest difference of a channel; the top byte counts only on ARGB32.
int largest_difference(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    const bool alpha = cairo_image_surface_get_format(a) == CAIRO_FORMAT_ARGB32;
    int largest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) + y * stride)[x];
            const std::uint32_t q = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) + y * stride)[x];
            for (int shift = 0; shift < (alpha ? 32 : 24); shift += 8)
                largest = std::max(largest, std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff)));
        }
    return largest;
}

struct Case {
    const char* name;
    int w, h;                   // the picture
    double x, y, degrees, scale;  // where it turns: the pivot is its centre
    cairo_format_t format;
    Box clip;
};

const Case kCases[] = {
    {"long_needle_at_37_degrees", 70, 9, 60, 45, 37, 1, CAIRO_FORMAT_RGB24, {0, 0, 120, 90}},
    {"needle_at_minus_120_on_argb", 70, 9, 60, 45, -120, 1, CAIRO_FORMAT_ARGB32, {0, 0, 120, 90}},
    {"square_card_at_3_degrees", 50, 50, 61, 44, 3.3, 1, CAIRO_FORMAT_RGB24, {0, 0, 120, 90}},
    {"card_near_a_right_angle", 50, 30, 60, 45, 89.99, 1, CAIRO_FORMAT_RGB24, {0, 0, 120, 90}},
    {"half_off_the_target", 70, 9, 5, 80, 200, 1, CAIRO_FORMAT_ARGB32, {0, 0, 120, 90}},
    {"scaled_up_and_turned", 20, 12, 60, 45, 15, 2.5, CAIRO_FORMAT_RGB24, {0, 0, 120, 90}},
    {"scaled_down_a_little", 60, 40, 60, 45, -30, 0.8, CAIRO_FORMAT_ARGB32, {0, 0, 120, 90}},
    {"odd_pixel_placement", 33, 7, 40.25, 50.75, 61, 1, CAIRO_FORMAT_RGB24, {0, 0, 120, 90}},
    {"clipped_to_a_corner", 70, 9, 60, 45, 37, 1, CAIRO_FORMAT_RGB24, {50, 30, 25, 20}},
};

class TurnedPictureCase : public testing::TestWithParam<Case> {};

TEST_P(TurnedPictureCase, IsCairosPictureWithinTwoLevelsAndTheSameUnderAnyClip) {
    const Case& c = GetParam();
    Surface pic = picture(c.w, c.h);
    const cairo_matrix_t m = placement(c.x, c.y, c.degrees, c.scale, c.w / 2.0, c.h / 2.0);
    panelhost::TurnedPictures turned;
    bool painted = false;
    Surface ours = draw(&turned, pic.get(), c.format, m, c.clip, &painted);
    ASSERT_TRUE(painted);
    Surface cairos = draw(nullptr, pic.get(), c.format, m, c.clip);
    EXPECT_LE(largest_difference(ours.get(), cairos.get()), 2);

    // Clipped to the case's box or not, the pixels inside it are the same:
    // drawn whole, then the box copied onto the clipped drawing's outside.
    panelhost::TurnedPictures fresh;
    Surface whole = draw(&fresh, pic.get(), c.format, m, {0, 0, 120, 90});
    Surface outside = target(c.format, 120, 90);
    {
        Context cr(cairo_create(outside.get()));
        cairo_rectangle(cr.get(), c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        cairo_clip(cr.get());
        cairo_set_source_surface(cr.get(), whole.get(), 0, 0);
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
    }
    cairo_surface_flush(outside.get());
    EXPECT_EQ(largest_difference(ours.get(), outside.get()), 0);

    // Drawn again at the same place (from the kept layer), at another place
    // and back: each is the picture drawn there first.
    Surface again = draw(&turned, pic.get(), c.format, m, c.clip);
    EXPECT_EQ(largest_difference(ours.get(), again.get()), 0);
    const cairo_matrix_t moved = placement(c.x + 3, c.y - 2, c.degrees + 17, c.scale, c.w / 2.0, c.h / 2.0);
    Surface elsewhere = draw(&turned, pic.get(), c.format, moved, c.clip);
    panelhost::TurnedPictures other;
    Surface elsewhere_first = draw(&other, pic.get(), c.format, moved, c.clip);
    EXPECT_EQ(largest_difference(elsewhere.get(), elsewhere_first.get()), 0);
    Surface back = draw(&turned, pic.get(), c.format, m, c.clip);
    EXPECT_EQ(largest_difference(ours.get(), back.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Placements, TurnedPictureCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TurnedPictures, LeavesToCairoWhatCairoFiltersOtherwise) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        cairo_matrix_t m;
    } cases[] = {
        {"whole_pixel_move", placement(10, 10, 0, 1, 0, 0)},
        {"half_pixel_move", placement(10.5, 10.5, 0, 1, 0, 0)},
        {"quarter_turn", placement(40, 40, 90, 1, 0, 0)},
        {"half_size", placement(40, 40, 30, 0.5, 0, 0)},
        {"not_a_number", placement(40, 40, nan, 1, 0, 0)},
        {"far_away", placement(1e9, 40, 30, 1, 0, 0)},
        {"flattened", placement(40, 40, 30, 0, 0, 0)},
    };
    Surface pic = picture(30, 8);
    for (const auto& c : cases) {
        panelhost::TurnedPictures turned;
        bool painted = true;
        Surface before = target(CAIRO_FORMAT_RGB24, 120, 90);
        Surface after = draw(&turned, pic.get(), CAIRO_FORMAT_RGB24, c.m, {0, 0, 120, 90}, &painted);
        EXPECT_FALSE(painted) << c.name;
        EXPECT_EQ(largest_difference(before.get(), after.get()), 0) << c.name;
    }
    // Nor on a scaled user space, nor with another operator.
    panelhost::TurnedPictures turned;
    Surface s = target(CAIRO_FORMAT_RGB24, 120, 90);
    Context cr(cairo_create(s.get()));
    const cairo_matrix_t m = placement(40, 40, 30, 1, 15, 4);
    cairo_scale(cr.get(), 2, 2);
    EXPECT_FALSE(turned.paint(cr.get(), pic.get(), m));
    cairo_identity_matrix(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    EXPECT_FALSE(turned.paint(cr.get(), pic.get(), m));
}

// The same pixels, byte for byte, wherever the eight-lane paths run: each
// placement turned, and a picture scaled into boxes from a little smaller
// (bilinear, pixman's) to far smaller (the bench's box filter), whole and
// in a part.
TEST(WideLanes, GiveTheBytesOfOnePixelAtATime) {
    if (!panelhost::wide_lanes()) GTEST_SKIP() << "this processor has no AVX2: the one-pixel paths only";
    const auto both = [](const auto& draw) {
        panelhost::allow_wide_lanes(false);
        Surface narrow = draw();
        panelhost::allow_wide_lanes(true);
        Surface wide = draw();
        return largest_difference(narrow.get(), wide.get());
    };
    for (const Case& c : kCases) {
        Surface pic = picture(c.w, c.h);
        const cairo_matrix_t m = placement(c.x, c.y, c.degrees, c.scale, c.w / 2.0, c.h / 2.0);
        EXPECT_EQ(both([&] {
                      panelhost::TurnedPictures turned;
                      return draw(&turned, pic.get(), c.format, m, c.clip);
                  }),
                  0)
            << c.name;
    }
    Surface from = picture(157, 143);
    for (const int side : {120, 70, 41, 9}) {
        for (const panelhost::PictureBox part : {panelhost::PictureBox{0, 0, side, side},
                                                 panelhost::PictureBox{side / 3, side / 4, side / 2, side / 3}}) {
            EXPECT_EQ(both([&] {
                          Surface to(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
                          panelhost::scale_picture(to.get(), from.get(), part);
                          cairo_surface_flush(to.get());
                          return to;
                      }),
                      0)
                << side << " pixels, part at " << part.x << ", " << part.y;
        }
    }
    // A panel's PNG file: its rows of RGB bytes, eight pixels at a time up
    // to the last few of each row, every byte as the one-pixel loop writes it.
    const std::string file = ::testing::TempDir() + "wide_lanes.png";
    const auto png_bytes = [&](cairo_surface_t* s) {
        EXPECT_TRUE(panelhost::write_fast_png(s, file));
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const int width : {9, 10, 17, 37, 1280}) {
        Surface rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, 3));
        Context cr(cairo_create(rgb.get()));
        cairo_set_source_surface(cr.get(), picture(width, 3).get(), 0, 0);
        cairo_paint(cr.get());
        cairo_surface_flush(rgb.get());
        panelhost::allow_wide_lanes(false);
        const std::string narrow = png_bytes(rgb.get());
        panelhost::allow_wide_lanes(true);
        EXPECT_EQ(png_bytes(rgb.get()), narrow) << width << " pixels a row";
    }
}

} // namespace
