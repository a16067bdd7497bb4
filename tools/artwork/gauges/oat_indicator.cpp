// "OAT_Indicator" (1340-1360): dial with an inner Celsius and an outer
// Fahrenheit scale, needle, bezel ring.
//
// The needle turns about (125, 125) and reads the inner scale. Its table's
// points fix it: -57 degrees Celsius at (100, 199) and 66 at (133, 206),
// linear in between clockwise the long way round. The Celsius scale runs
// between those two points, its end marks through them; the Fahrenheit
// scale outside it is the same rule in the other unit, and both leave the
// gap at the bottom free for the legends C and F.
#include <cstdio>
#include <string>

#include "gauges/flight/oat_indicator_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = oat_indicator_geometry;  // bitmaps and points, shared with the records

constexpr Point kCentre = pixel(geo::kPivot);
constexpr double kGlass = 113;
constexpr double kCelsiusOuter = 81;    // inner scale's marks end here
constexpr double kFahrenheitInner = 84; // outer scale's marks start here

const TableScale& celsius() {
    static const TableScale scale(kCentre, {{geo::kLowEnd.value, pixel(geo::kLowEnd.at)},
                                            {geo::kHighEnd.value, pixel(geo::kHighEnd.at)}});
    return scale;
}
double at_celsius(double c) { return celsius().angle(c); }
double at_fahrenheit(double f) { return celsius().angle((f - 32) * 5 / 9); }
double gap_middle() { return (at_celsius(66) + at_celsius(-57) + 360) / 2; }

void dial(cairo_t* cr) {
    case_plate(cr, 0, 0, 250, 250, 12);
    disc(cr, kCentre, kGlass + 1, ink::face);

    // Celsius: a mark every 2 degrees, long every 10, the two ends as stops.
    arc_band(cr, kCentre, kCelsiusOuter - 1.2, kCelsiusOuter, at_celsius(-57), at_celsius(66), ink::white);
    for (int c = -56; c <= 64; c += 2)
        tick(cr, kCentre, at_celsius(c), c % 10 == 0 ? 68 : 74, kCelsiusOuter, c % 10 == 0 ? 2.6 : 1.4,
             ink::white);
    for (double c : {-57.0, 66.0}) tick(cr, kCentre, at_celsius(c), 66, kCelsiusOuter + 2.5, 3.4, ink::white);
    for (int c = -40; c <= 60; c += 20)
        label(cr, std::to_string(c), polar(kCentre, 55, at_celsius(c)), Font::CondensedBold, 15, ink::white);

    // Fahrenheit: a mark every 5 degrees, long every 20.
    arc_band(cr, kCentre, kFahrenheitInner, kFahrenheitInner + 1.2, at_fahrenheit(-60), at_fahrenheit(140),
             ink::grey);
    for (int f = -60; f <= 140; f += 5)
        tick(cr, kCentre, at_fahrenheit(f), kFahrenheitInner, f % 20 == 0 ? 96 : 90, f % 20 == 0 ? 2.4 : 1.3,
             ink::grey);
    for (int f = -60; f <= 140; f += 20)
        arc_label(cr, std::to_string(f), kCentre, 104, at_fahrenheit(f), Font::CondensedBold, 11.5, ink::grey);

    label(cr, "C", polar(kCentre, 62, gap_middle()), Font::CondensedBold, 16, ink::white);
    label(cr, "F", polar(kCentre, 102, gap_middle()), Font::CondensedBold, 13, ink::grey);
    label(cr, "AIR TEMP", {kCentre.x, kCentre.y - 30}, Font::CondensedBold, 10, ink::grey);

    // The light hub that shows through the needle's ring.
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCentre.x, kCentre.y, 10, 0, 2 * 3.14159265358979);
    fill_radial(cr, {kCentre.x - 3, kCentre.y - 3}, 1, kCentre, 10, {{0, rgb(226, 226, 222)}, {1, rgb(150, 150, 152)}});
}

// A long pointer to the right of a ring hub, a shorter tail to its left.
void needle(cairo_t* cr) {
    const Point p = pixel(geo::kNeedlePivot);
    polygon(cr, {{p.x + 8, p.y - 3}, {p.x + 79, p.y - 0.6}, {p.x + 79, p.y + 0.6}, {p.x + 8, p.y + 3}}, ink::white);
    rounded_rect(cr, p.x - 50, p.y - 3, 42, 6, 3);
    set(cr, ink::white);
    cairo_fill(cr);
    ring(cr, p, 8, 12.5, ink::white);
    ring(cr, p, 8, 9.2, rgb(60, 60, 64));
}

void bezel(cairo_t* cr) {
    instrument_case(cr, {.width = 250, .height = 250, .corner = 12, .centre = kCentre, .glass = kGlass, .ring = 122,
                         .screws = {{16, 16}, {234, 16}, {16, 234}, {234, 234}}, .screw_radius = 6});
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_oat_indicator(Catalogue& c) {
    c.add(geo::kDial, "oat_dial", Keying::Opaque, kFace, dial);
    c.add(geo::kNeedle, "oat_needle", Keying::Keyed, kFace, needle);
    c.add(geo::kBezel, "oat_bezel", Keying::Keyed, kFace, bezel);
    c.checks(geo::kChecks);

    c.preview({"OAT_Indicator at 15 \u00B0C",
               250,
               250,
               {{.id = geo::kDial.id, .at = {0, 0}},
                {.id = geo::kNeedle.id, .at = kCentre, .pivot = pixel(geo::kNeedlePivot),
                 .degrees = at_celsius(15) - 90},
                {.id = geo::kBezel.id, .at = {0, 0}}}});
}

} // namespace art
