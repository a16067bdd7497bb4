// "Attitude Indicator" (410-450): case, horizon ball, pitch ladder, command
// bars and the fixed bank index.
//
// Everything turns about the instrument centre (93, 94), the sprites'
// texture centre. The round window (radius 81.5) is cut off below by the
// grey skirt at row 133; masks 421 and 441 open it from (11, 12). The ball's
// horizon lies at rows 88-89, the bars' inverted V at rows 91-101. The ladder
// moves 1.5 pixels per unit of pitch and is drawn at the texture scale 0.927
// vertically, so its 10-unit lines stand 15 / 0.927 pixels apart.
#include <cmath>
#include <string>

#include "gauges/flight/attitude_indicator_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = attitude_indicator_geometry;  // bitmaps and points, shared with the records

constexpr Point kCentre = pixel(geo::kCentre);
constexpr double kWindow = 81.5;
constexpr double kSkirtTop = 133;            // first row of the skirt
constexpr Point kMaskAt{geo::kBallAt.x, geo::kBallAt.y};          // masks 421 and 441
constexpr Point kLadderMaskAt{geo::kLadderAt.x, geo::kLadderAt.y};  // mask 431
constexpr double kLadderPixelsPerUnit = 1.5 / 0.9267716;
constexpr Colour kSky = rgb(40, 120, 200), kSkyHigh = rgb(20, 70, 150);
constexpr Colour kGround = rgb(130, 82, 40), kGroundLow = rgb(80, 48, 22);
constexpr Colour kSkirt = rgb(96, 96, 100);

void background(cairo_t* cr) {
    case_plate(cr, 0, 0, 186, 177, 10);
    rounded_rect(cr, 3.5, 3.5, 179, 170, 8);
    cairo_set_line_width(cr, 1.2);
    set(cr, ink::white);
    cairo_stroke(cr);
    round_bezel(cr, kCentre, kWindow + 0.5, kWindow + 7);
    disc(cr, kCentre, kWindow + 0.5, rgb(10, 9, 12));
    // The skirt: the instrument's lower part, below the window.
    cairo_save(cr);
    cairo_rectangle(cr, 0, kSkirtTop, 186, 177 - kSkirtTop);
    cairo_clip(cr);
    disc(cr, kCentre, kWindow + 0.5, kSkirt);
    cairo_restore(cr);
    for (Point p : {Point{11, 11}, Point{175, 11}, Point{11, 166}, Point{175, 166}}) screw(cr, p, 5, 30 + p.x);
}

void sky_and_ground(cairo_t* cr, Point c, double radius, double horizon_top, double horizon_rows) {
    cairo_save(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * std::numbers::pi);
    cairo_clip(cr);
    cairo_rectangle(cr, c.x - radius, c.y - radius, 2 * radius, horizon_top - (c.y - radius));
    fill_linear(cr, {0, c.y - radius}, {0, horizon_top}, {{0, kSkyHigh}, {1, kSky}});
    cairo_rectangle(cr, c.x - radius, horizon_top + horizon_rows, 2 * radius, c.y + radius - horizon_top);
    fill_linear(cr, {0, horizon_top}, {0, c.y + radius}, {{0, kGround}, {1, kGroundLow}});
    cairo_rectangle(cr, c.x - radius, horizon_top, 2 * radius, horizon_rows);
    set(cr, ink::white);
    cairo_fill(cr);
    cairo_restore(cr);
}

void ball(cairo_t* cr) {
    sky_and_ground(cr, kCentre, kWindow + 3, 88, 2);
    // The bank scale on the rim: 10, 20, 30, 45, 60 and 90 degrees each side.
    for (int side : {-1, 1}) {
        for (int a : {10, 20, 30, 45, 60, 90}) {
            const bool long_mark = a == 30 || a == 60 || a == 90;
            tick(cr, kCentre, side * a, long_mark ? 66 : 71, 80, a == 45 ? 2.2 : 2.6, ink::white);
        }
    }
    const Point tip = polar(kCentre, 70, 0), l = polar(kCentre, 80, -4), r = polar(kCentre, 80, 4);
    cairo_move_to(cr, tip.x, tip.y);
    cairo_line_to(cr, l.x, l.y);
    cairo_line_to(cr, r.x, r.y);
    cairo_close_path(cr);
    set(cr, ink::white);
    cairo_fill(cr);
}

// The round window as masks 421 and 441 open it, in the mask's coordinates.
void ball_window(cairo_t* cr) {
    cairo_rectangle(cr, 1, 1, 163, 121);
    cairo_clip(cr);
    disc(cr, {kCentre.x - kMaskAt.x, kCentre.y - kMaskAt.y}, kWindow, ink::window_mask);
}

void ladder(cairo_t* cr) {
    const Point c = kCentre;  // the texture centre lies in this picture too
    sky_and_ground(cr, c, 40, c.y - 0.75, 1.5);
    cairo_save(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, 40, 0, 2 * std::numbers::pi);
    cairo_clip(cr);
    for (int pitch : {-20, -15, -10, -5, 5, 10, 15, 20}) {
        const double y = c.y - pitch * kLadderPixelsPerUnit;
        const double half = pitch % 10 == 0 ? 13 : 6;
        cairo_rectangle(cr, c.x - half, y - 0.7, 2 * half, 1.4);
        set(cr, ink::white);
        cairo_fill(cr);
        if (pitch % 10 == 0)
            for (int side : {-1, 1})
                label(cr, std::to_string(std::abs(pitch)), {c.x + side * (half + 7), y}, Font::CondensedBold, 7,
                      ink::white);
    }
    cairo_restore(cr);
}

void ladder_mask(cairo_t* cr) {
    const Point c{kCentre.x - kLadderMaskAt.x, kCentre.y - kLadderMaskAt.y};
    cairo_save(cr);
    cairo_rectangle(cr, 0, 1, 129, 96);
    cairo_clip(cr);
    disc(cr, c, 59, ink::window_mask);
    // The skirt in front of the ladder's lower part.
    cairo_rectangle(cr, 0, 84, 129, 13);
    cairo_clip(cr);
    disc(cr, c, 59, kSkirt);
    cairo_restore(cr);
    // The miniature aircraft, fixed at the centre.
    for (int side : {-1, 1}) {
        rounded_rect(cr, side > 0 ? c.x + 10 : c.x - 38, c.y - 1.6, 28, 3.2, 1.2);
        set(cr, ink::orange);
        cairo_fill(cr);
    }
    cairo_move_to(cr, c.x - 10, c.y);
    cairo_line_to(cr, c.x, c.y + 7);
    cairo_line_to(cr, c.x + 10, c.y);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set(cr, ink::orange);
    cairo_stroke(cr);
    disc(cr, c, 2.4, ink::orange);
}

// The inverted V at rows 91-101, x 50-134.
void command_bars(cairo_t* cr) {
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 92.5, 91);
        cairo_line_to(cr, 92.5 + side * 42.5, 98);
        cairo_line_to(cr, 92.5 + side * 42.5, 102);
        cairo_line_to(cr, 92.5, 95.5);
        cairo_close_path(cr);
        set(cr, ink::yellow);
        cairo_fill(cr);
    }
}

void bank_index(cairo_t* cr) {
    cairo_move_to(cr, 8, 1);
    cairo_line_to(cr, 15, 13);
    cairo_line_to(cr, 1, 13);
    cairo_close_path(cr);
    set(cr, ink::white);
    cairo_fill(cr);
}

constexpr Rgb kDark{10, 9, 12};

} // namespace

void add_attitude_indicator(Catalogue& c) {
    c.add(geo::kCase, "attitude_case", Keying::Opaque, kDark, background);
    c.add(geo::kBall, "attitude_ball", Keying::Keyed, kDark, ball);
    c.add(geo::kBallMask, "attitude_ball_mask", Keying::Mask, kDark, ball_window);
    c.add(geo::kLadder, "attitude_ladder", Keying::Keyed, kDark, ladder);
    c.add(geo::kLadderMask, "attitude_ladder_mask", Keying::Mask, kDark, ladder_mask);
    c.add(geo::kBars, "attitude_bars", Keying::Keyed, kDark, command_bars);
    c.add(geo::kBarsMask, "attitude_bars_mask", Keying::Mask, kDark, ball_window);
    c.add(geo::kIndex, "attitude_bank_index", Keying::Keyed, kDark, bank_index);
    c.checks(geo::kChecks);

    // Banked 15 degrees right, 5 units nose up; the picture's texture centre
    // on the instrument centre.
    const Point ball_offset{-kMaskAt.x, -kMaskAt.y}, ladder_offset{-kLadderMaskAt.x, -kLadderMaskAt.y + 7.5};
    c.preview({"Attitude Indicator, bank 15, pitch 5",
               186,
               177,
               {{.id = geo::kCase.id, .at = {0, 0}},
                {.id = geo::kBall.id, .at = kMaskAt, .pivot = kCentre, .degrees = -15, .mask = geo::kBallMask.id,
                 .offset = ball_offset},
                {.id = geo::kLadder.id, .at = kLadderMaskAt, .pivot = kCentre, .degrees = -15,
                 .mask = geo::kLadderMask.id, .offset = ladder_offset},
                {.id = geo::kBars.id, .at = kMaskAt, .pivot = kCentre, .degrees = 0, .mask = geo::kBarsMask.id,
                 .offset = ball_offset},
                {.id = geo::kIndex.id, .at = {geo::kIndexAt.x, geo::kIndexAt.y}}}});
}

} // namespace art
