// "Turn Coordinator" (1170-1220): face with the inclinometer tube and the
// flag window, miniature aircraft, ball, the tube's centre lines, the window
// with the flag out of view, bezel.
//
// The aircraft turns about (79, 76); level at 0 and banked 45 degrees at the
// table's ends (4.5 either way), where the L and R marks stand. The ball
// rests with its top left at (71, 100), so its centre at (79, 110), and rides
// y = -x * x / 300 from there: the tube's middle line follows that curve over
// the ball's 30 pixels of travel either side. The flag window's two pictures
// are drawn by one function, in register at (107, 78).
#include <numbers>

#include "gauges/flight/turn_coordinator_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = turn_coordinator_geometry;  // bitmaps and points, shared with the records

constexpr Point kPivot = pixel(geo::kPivot);
constexpr double kGlass = 70;
constexpr Point kBall{geo::kBallCentre.x, geo::kBallCentre.y};  // the ball's centre at rest (edges of pixels)
constexpr double kBallRadius = 7.6;
constexpr double kTravel = 30;       // the ball's travel either side
constexpr double kTubeHalf = 9.2;    // half the tube's inner height
constexpr Point kFlagAt{geo::kFlagAt.x, geo::kFlagAt.y};  // the flag window
constexpr double kBank = 45;         // the symbol's bank at the table's ends

// The ball's centre line: y rises by x * x / 300 either side.
double tube_y(double dx) { return kBall.y - dx * dx / 300.0; }

void tube_path(cairo_t* cr, double half_length) {
    cairo_new_sub_path(cr);
    for (double dx = -half_length; dx <= half_length + 0.01; dx += 1) cairo_line_to(cr, kBall.x + dx, tube_y(dx));
}

// Frame and inside of the flag window, in the face's coordinates.
void flag_window(cairo_t* cr, bool flag_in_view) {
    rounded_rect(cr, kFlagAt.x, kFlagAt.y, 15, 17, 2);
    set(cr, rgb(70, 70, 74));
    cairo_fill(cr);
    rounded_rect(cr, kFlagAt.x + 1.5, kFlagAt.y + 1.5, 12, 14, 1.2);
    set(cr, rgb(12, 12, 14));
    cairo_fill(cr);
    if (!flag_in_view) return;
    cairo_save(cr);
    rounded_rect(cr, kFlagAt.x + 1.5, kFlagAt.y + 1.5, 12, 14, 1.2);
    cairo_clip(cr);
    cairo_rectangle(cr, kFlagAt.x + 1.5, kFlagAt.y + 1.5, 12, 14);
    set(cr, ink::red);
    cairo_fill(cr);
    for (double d = -14; d < 14; d += 6)
        polygon(cr, {{kFlagAt.x + d, kFlagAt.y + 17}, {kFlagAt.x + d + 2.2, kFlagAt.y + 17},
                     {kFlagAt.x + d + 16.2, kFlagAt.y}, {kFlagAt.x + d + 14, kFlagAt.y}},
                rgb(240, 230, 220));
    cairo_restore(cr);
}

void face(cairo_t* cr) {
    case_plate(cr, 0, 0, 158, 158, 8);
    disc(cr, kPivot, kGlass + 1, ink::face);

    // Level-flight marks and the L and R marks at the bank of the table's ends.
    for (int side : {-1, 1}) {
        tick(cr, kPivot, side * 90, 55, 66, 3, ink::white);
        tick(cr, kPivot, side * (90 + kBank), 55, 66, 3, ink::white);
        label(cr, side < 0 ? "L" : "R", polar(kPivot, 60, side * (90 + kBank + 12)), Font::CondensedBold, 9,
              ink::white);
    }

    // The inclinometer: a glass tube curving up at its ends, lit from above.
    tube_path(cr, kTravel + kBallRadius + 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2 * kTubeHalf + 3);
    set(cr, rgb(70, 70, 74));
    cairo_stroke(cr);
    tube_path(cr, kTravel + kBallRadius + 2);
    cairo_set_line_width(cr, 2 * kTubeHalf);
    set(cr, rgb(236, 236, 230));
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);

    label(cr, "TURN COORDINATOR", {kPivot.x, 27}, Font::CondensedBold, 7, ink::white);
    label(cr, "D.C. ELEC.", {kPivot.x, 37}, Font::CondensedBold, 5.5, ink::grey);
    label(cr, "2 MIN.", {kPivot.x, 128}, Font::CondensedBold, 7, ink::white);
    label(cr, "NO PITCH", {kPivot.x, 136.5}, Font::Condensed, 4.6, ink::grey);
    label(cr, "INFORMATION", {kPivot.x, 142}, Font::Condensed, 4.6, ink::grey);

    flag_window(cr, true);
}

// Seen from behind, fin up, then turned so that the fin points right.
void aircraft(cairo_t* cr) {
    const Point p = pixel(geo::kAircraftPivot);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, std::numbers::pi / 2);
    polygon(cr, {{-45, -2}, {-9, -3.2}, {9, -3.2}, {45, -2}, {46.3, -0.4}, {46.3, 1}, {45, 2.4}, {9, 3.4},
                 {-9, 3.4}, {-45, 2.4}, {-46.3, 1}, {-46.3, -0.4}},
            ink::white);
    polygon(cr, {{-15, -5.2}, {15, -5.2}, {15, -2.6}, {-15, -2.6}}, ink::white);  // tailplane
    polygon(cr, {{-2.6, -4}, {-1.2, -15.6}, {1.2, -15.6}, {2.6, -4}}, ink::white); // fin
    disc(cr, {0, 0}, 7, ink::white);
    ring(cr, {0, 0}, 3.6, 4.6, rgb(60, 60, 64));
    disc(cr, {0, 0}, 2.6, rgb(40, 40, 44));
}

void ball(cairo_t* cr) {
    const Point c{geo::kBallMiddle.x, geo::kBallMiddle.y};
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, kBallRadius, 0, 2 * std::numbers::pi);
    fill_radial(cr, {c.x - 2.5, c.y - 3}, 0.5, c, kBallRadius, {{0, rgb(130, 130, 136)}, {1, rgb(28, 28, 32)}});
}

// Two dark wires across the tube, one ball's width apart.
void tube_lines(cairo_t* cr) {
    for (int side : {-1, 1}) {
        const double x = kBall.x + side * (kBallRadius + 1.6);
        const double y = tube_y(x - kBall.x);
        cairo_rectangle(cr, x - 0.8, y - kTubeHalf - 1, 1.6, 2 * kTubeHalf + 2);
        set(cr, rgb(20, 20, 22));
        cairo_fill(cr);
    }
}

void flag_hidden(cairo_t* cr) {
    cairo_translate(cr, -kFlagAt.x, -kFlagAt.y);
    flag_window(cr, false);
}

void bezel(cairo_t* cr) {
    instrument_case(cr, {.width = 158, .height = 158, .corner = 8, .centre = kPivot, .glass = kGlass, .ring = 77,
                         .screws = {{12, 12}, {146, 12}, {12, 146}, {146, 146}}, .screw_radius = 4.2});
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_turn_coordinator(Catalogue& c) {
    c.add(geo::kFace, "turn_face", Keying::Opaque, kFace, face);
    c.add(geo::kAircraft, "turn_aircraft", Keying::Keyed, kFace, aircraft);
    c.add(geo::kBall, "turn_ball", Keying::Keyed, Rgb{236, 236, 230}, ball);
    c.add(geo::kLines, "turn_tube_lines", Keying::Keyed, Rgb{236, 236, 230}, tube_lines);
    c.add(geo::kFlag, "turn_flag_hidden", Keying::Opaque, kFace, flag_hidden);
    c.add(geo::kBezel, "turn_bezel", Keying::Keyed, kFace, bezel);
    c.checks(geo::kChecks);

    // Banked 20 degrees right, the ball 15 pixels right (variable 69 at 64).
    c.preview({"Turn Coordinator, bank 20, ball right",
               158,
               158,
               {{.id = geo::kFace.id, .at = {0, 0}},
                {.id = geo::kBall.id, .at = {geo::kBallAt.x + 15, geo::kBallAt.y - 0.75}},
                {.id = geo::kLines.id, .at = {0, 0}},
                {.id = geo::kFlag.id, .at = kFlagAt},
                {.id = geo::kAircraft.id, .at = kPivot, .pivot = pixel(geo::kAircraftPivot), .degrees = 20 - 90},
                {.id = geo::kBezel.id, .at = {0, 0}}}});
}

} // namespace art
