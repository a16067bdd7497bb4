// "Airspeed" (1020-1061): dial in knots, needle, bezel with the setting knob,
// true-airspeed ring with its two-window mask, pressure-altitude strip.
//
// The needle's table points fix the scale: 40, 100, 140 and 200 knots lie
// under (106, 33), (94, 132), (32, 109) and (43, 40) about the pivot (79, 79),
// and the marks in between follow the host's rule (linear in angle between
// rows). The ring's numbers stand outside the marks, in the band that the
// lower-left window of mask 1051 opens; the strip shows through a 24 x 15
// window at (68, 30).
#include <cstdio>

#include "gauges/flight/airspeed_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = airspeed_geometry;  // bitmaps, points and boxes, shared with the records

constexpr Point kCentre = pixel(geo::kCentre);
constexpr double kGlass = 69;        // glass radius of the bezel
constexpr double kMarkOuter = 58;    // every mark ends here
constexpr double kRingInner = 58.5;  // the TAS ring's band ...
constexpr double kRingOuter = 66.2;  // ... as the lower-left window opens it
constexpr double kWindowFrom = 166, kWindowTo = 239;  // its extent in degrees
constexpr Point kKnob{geo::kKnobCentre.x, geo::kKnobCentre.y};  // under the mouse box

const TableScale& knots() {
    static const TableScale scale(kCentre, {{geo::kZero.value, pixel(geo::kZero.at)},
                                            {geo::kKnots40.value, pixel(geo::kKnots40.at)},
                                            {geo::kKnots100.value, pixel(geo::kKnots100.at)},
                                            {geo::kKnots140.value, pixel(geo::kKnots140.at)},
                                            {geo::kLimit.value, pixel(geo::kLimit.at)}});
    return scale;
}

void arc(cairo_t* cr, double from, double to, double r_in, double r_out, Colour c) {
    arc_band(cr, kCentre, r_in, r_out, knots().angle(from), knots().angle(to), c);
}

void dial(cairo_t* cr) {
    case_plate(cr, 0, 0, 158, 158, 8);
    disc(cr, kCentre, kGlass + 1, ink::face);

    // Coloured arcs under the marks: flaps (white), normal (green), caution (yellow).
    arc(cr, 40, 100, 51.5, 53.5, ink::white);
    arc(cr, 50, 140, 54.5, kMarkOuter, ink::green);
    arc(cr, 140, 200, 54.5, kMarkOuter, ink::yellow);

    for (int kt = 40; kt <= 200; kt += 5) {
        const double a = knots().angle(kt);
        if (kt == 200) continue;
        if (kt % 10 == 0)
            tick(cr, kCentre, a, kt % 20 == 0 ? 47 : 50, kMarkOuter, 2.0, ink::white);
        else
            tick(cr, kCentre, a, 53, kMarkOuter, 1.2, ink::white);
    }
    tick(cr, kCentre, knots().angle(200), 47, kMarkOuter, 3.0, ink::red);  // never exceed

    for (int kt = 40; kt <= 200; kt += 20)
        label(cr, std::to_string(kt), polar(kCentre, 36, knots().angle(kt)), Font::CondensedBold, 9,
              ink::white);

    label(cr, "AIRSPEED", {kCentre.x, 68}, Font::CondensedBold, 6.5, ink::white);
    label(cr, "KNOTS", {kCentre.x, 93}, Font::CondensedBold, 6.5, ink::white);
    label(cr, "PRESS ALT", {kCentre.x - 2, 50}, Font::Condensed, 4.8, ink::grey);
    label(cr, "TAS", {kCentre.x, 103}, Font::CondensedBold, 5.5, ink::grey);

    // Temperature scale above the strip's window: TEMP °C, 30 - 0 - 30.
    label(cr, "TEMP \u00B0C", {kCentre.x, 15.5}, Font::Condensed, 5.2, ink::grey);
    for (int i = -3; i <= 3; ++i) {
        const double x = kCentre.x + i * 5.5;
        cairo_rectangle(cr, x - 0.5, i % 3 == 0 ? 24.5 : 26, 1, i % 3 == 0 ? 4.5 : 3);
        set(cr, ink::white);
        cairo_fill(cr);
    }
    label(cr, "30", {kCentre.x - 16.5, 20.5}, Font::Condensed, 5.2, ink::white);
    label(cr, "0", {kCentre.x, 20.5}, Font::Condensed, 5.2, ink::white);
    label(cr, "30", {kCentre.x + 16.5, 20.5}, Font::Condensed, 5.2, ink::white);

    // The strip's window frame.
    rounded_rect(cr, 67, 29, 26, 17, 3.5);
    set(cr, rgb(70, 70, 74));
    cairo_fill(cr);

    knob(cr, kKnob, 12.5, 18);
}

void needle(cairo_t* cr) {
    pointer(cr, pixel(geo::kNeedlePivot), {.tip = 57, .tail = 0, .blade_width = 4.2, .tip_width = 0.8, .tail_width = 0,
                              .hub_radius = 5.2});
}

void bezel(cairo_t* cr) {
    instrument_case(cr, {.width = 158, .height = 158, .corner = 8, .centre = kCentre, .glass = kGlass, .ring = 77,
                         .screws = {{12, 12}, {146, 12}, {146, 146}}, .screw_radius = 4.2,
                         .knob = kKnob, .knob_radius = 12.5});
}

void tas_ring(cairo_t* cr) {
    ring(cr, kCentre, kRingInner, kRingOuter, ink::white);
    for (int kt = 40; kt <= 200; kt += 10)
        tick(cr, kCentre, knots().angle(kt), kRingOuter - 1.6, kRingOuter, 1.0, ink::black);
    for (int kt = 40; kt <= 200; kt += 20)
        arc_label(cr, std::to_string(kt), kCentre, (kRingInner + kRingOuter) / 2 - 0.4, knots().angle(kt),
                  Font::CondensedBold, 6.2, ink::black);
}

void tas_ring_mask(cairo_t* cr) {
    rounded_rect(cr, 68, 30, 24, 16, 3);
    set(cr, ink::window_mask);
    cairo_fill(cr);
    arc_band(cr, kCentre, kRingInner, kRingOuter, kWindowFrom, kWindowTo, ink::window_mask);
}

// 0 to 30 thousand feet over the strip's travel: the window (24 wide) shows
// its left end at the range's minimum and its right end at the maximum.
void strip(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 225, 17);
    set(cr, ink::black);
    cairo_fill(cr);
    const double first = 12, last = 225 - 12;
    for (int k = 0; k <= 15; ++k) {
        const double x = first + (last - first) * k / 15.0;
        label(cr, std::to_string(2 * k), {x, 7}, Font::CondensedBold, 8, ink::white);
        cairo_rectangle(cr, x - 0.5, 12.5, 1, 2.5);
        set(cr, ink::white);
        cairo_fill(cr);
        if (k < 15) {
            cairo_rectangle(cr, x + (last - first) / 30.0 - 0.5, 13.5, 1, 1.5);
            cairo_fill(cr);
        }
    }
}

void strip_mask(cairo_t* cr) {
    rounded_rect(cr, 0, 0, 24, 15, 3);
    set(cr, ink::window_mask);
    cairo_fill(cr);
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_airspeed(Catalogue& c) {
    c.add(geo::kDial, "airspeed_dial", Keying::Opaque, kFace, dial);
    c.add(geo::kNeedle, "airspeed_needle", Keying::Keyed, kFace, needle);
    c.add(geo::kBezel, "airspeed_bezel", Keying::Keyed, kFace, bezel);
    c.add(geo::kRing, "airspeed_tas_ring", Keying::Keyed, kFace, tas_ring);
    c.add(geo::kRingMask, "airspeed_tas_ring_mask", Keying::Mask, kFace, tas_ring_mask);
    c.add(geo::kStrip, "airspeed_strip", Keying::Opaque, kFace, strip);
    c.add(geo::kStripMask, "airspeed_strip_mask", Keying::Mask, kFace, strip_mask);
    c.checks(geo::kChecks);

    const double at_120 = knots().angle(120) - 90;  // the needle is drawn pointing right
    c.preview({"Airspeed at 120 kt",
               158,
               158,
               {{.id = geo::kDial.id, .at = {0, 0}},
                {.id = geo::kRing.id, .at = {0, 0}, .pivot = kCentre, .degrees = -10, .mask = geo::kRingMask.id},
                {.id = geo::kStrip.id, .at = {geo::kStripWindow.x, geo::kStripWindow.y}, .mask = geo::kStripMask.id,
                 .offset = {-60, 0}},
                {.id = geo::kNeedle.id, .at = kCentre, .pivot = pixel(geo::kNeedlePivot), .degrees = at_120},
                {.id = geo::kBezel.id, .at = {0, 0}}}});
}

} // namespace art
