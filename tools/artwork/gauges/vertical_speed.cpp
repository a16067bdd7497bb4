// "Vertical_Speed" (340-360): dial in hundreds of feet per minute, needle,
// bezel.
//
// The needle turns about (154, 152). Its table's points fix the scale: 3,000
// ft/min down at (257, 179), 3,000 ft/min up at (257, 125), both 106.5
// pixels out, and between them the needle turns clockwise the long way round,
// linear in feet per minute, so that 0 lies straight to the left. The ±30
// marks pass through the two points; the stop bracket fills the gap between
// them at 3 o'clock.
#include <cmath>
#include <string>

#include "gauges/flight/vertical_speed_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = vertical_speed_geometry;  // bitmaps and points, shared with the records

constexpr Point kPivot = pixel(geo::kPivot);
constexpr double kGlass = 134;
constexpr double kMarkOuter = 124;
constexpr Point kLug{geo::kLug.x, geo::kLug.y};  // the mounting lug at the lower left

const TableScale& feet_per_minute() {
    static const TableScale scale(kPivot, {{geo::kDown.value, pixel(geo::kDown.at)}, {geo::kUp.value, pixel(geo::kUp.at)}});
    return scale;
}
double at(double fpm) { return feet_per_minute().angle(fpm); }

// The case's lower-left corner: a lug cast into the case with a hex nut.
void mounting_lug(cairo_t* cr) {
    rounded_rect(cr, kLug.x - 15, kLug.y - 15, 30, 30, 6);
    fill_linear(cr, {kLug.x - 15, kLug.y - 15}, {kLug.x + 15, kLug.y + 15},
                {{0, rgb(96, 96, 102)}, {1, rgb(34, 34, 38)}});
    cairo_new_sub_path(cr);
    for (int k = 0; k < 6; ++k) {
        const Point p = polar(kLug, 8.5, 30 + 60 * k);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
    fill_linear(cr, {kLug.x - 8, kLug.y - 8}, {kLug.x + 8, kLug.y + 8},
                {{0, rgb(176, 176, 182)}, {1, rgb(70, 70, 76)}});
    disc(cr, kLug, 3.5, rgb(40, 40, 44));
}

void dial(cairo_t* cr) {
    case_plate(cr, 0, 0, 306, 309, 14);
    mounting_lug(cr);
    disc(cr, kPivot, kGlass + 2, ink::face);

    for (int fpm = -3000; fpm <= 3000; fpm += 100) {
        const int a = std::abs(fpm);
        if (a % 500 == 0)
            tick(cr, kPivot, at(fpm), a % 1000 == 0 || a == 500 ? 100 : 104, kMarkOuter, fpm == 0 ? 5 : 3.6,
                 ink::white);
        else
            tick(cr, kPivot, at(fpm), 113, kMarkOuter, 2, ink::white);
    }
    // The stop bracket between the two ends of the scale, open toward the centre.
    const double from = at(3000) + 3.5, to = at(-3000) + 360 - 3.5;
    arc_band(cr, kPivot, 119, kMarkOuter - 1, from, to, ink::white);
    for (double a : {from + 0.9, to - 0.9}) tick(cr, kPivot, a, 110, kMarkOuter - 1, 2.6, ink::white);

    for (int n : {5, 10, 20, 30})
        for (int side : {-1, 1})
            label(cr, std::to_string(n), polar(kPivot, 82, at(side * 100 * n)), Font::CondensedBold, 26,
                  ink::white);
    label(cr, "0", polar(kPivot, 82, at(0)), Font::CondensedBold, 26, ink::white);
    label(cr, "UP", polar(kPivot, 50, at(500)), Font::CondensedBold, 15, ink::white);
    label(cr, "DN", polar(kPivot, 50, at(-500)), Font::CondensedBold, 15, ink::white);

    label(cr, "VERTICAL SPEED", {kPivot.x + 22, kPivot.y - 42}, Font::CondensedBold, 12.5, ink::white);
    label(cr, "100 FEET PER MIN", {kPivot.x + 22, kPivot.y + 42}, Font::Condensed, 11, ink::grey);
}

// White blade to the right, a dark counterweight tail behind the hub.
void needle(cairo_t* cr) {
    pointer(cr, pixel(geo::kNeedlePivot), {.tip = 102, .tail = 34, .blade_width = 7, .tip_width = 1.5, .tail_width = 8,
                                .hub_radius = 9, .tail_colour = rgb(60, 60, 64)});
}

void bezel(cairo_t* cr) {
    instrument_case(cr, {.width = 306, .height = 309, .corner = 14, .centre = kPivot, .glass = kGlass, .ring = 146,
                         .screws = {{20, 20}, {286, 20}, {286, 289}}, .screw_radius = 7});
    mounting_lug(cr);
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_vertical_speed(Catalogue& c) {
    c.add(geo::kDial, "vertical_speed_dial", Keying::Opaque, kFace, dial);
    c.add(geo::kNeedle, "vertical_speed_needle", Keying::Keyed, kFace, needle);
    c.add(geo::kBezel, "vertical_speed_bezel", Keying::Keyed, kFace, bezel);
    c.checks(geo::kChecks);

    c.preview({"Vertical_Speed at 800 ft/min up",
               306,
               309,
               {{.id = geo::kDial.id, .at = {0, 0}},
                {.id = geo::kNeedle.id, .at = kPivot, .pivot = pixel(geo::kNeedlePivot), .degrees = at(800) - 90},
                {.id = geo::kBezel.id, .at = {0, 0}}}});
}

} // namespace art
