// "Altimeter" (1250-1310): dial 0 to 9, pressure strip and its window mask,
// the 100-ft, 1,000-ft and 10,000-ft pointers, bezel, setting knob.
//
// The three pointers turn about (79, 78); the table points (79, 28) and
// (79, 128) of 0 and 5 lie on the numbers 0 and 5. The pressure strip shows
// through the 20 x 20 window at (112, 68): the window's middle row meets the
// strip 10 rows below its top at 28.1 and 10 rows above its bottom at 31.5,
// so its 35 labels stand 411 / 34 rows apart. The knob turns about (21, 136),
// the middle of its mouse box (8, 123, 27, 27).
#include <cstdio>
#include <string>

#include "gauges/flight/altimeter_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = altimeter_geometry;  // bitmaps, points and boxes, shared with the records

constexpr Point kCentre = pixel(geo::kCentre);
constexpr double kGlass = 70;
constexpr double kMarkOuter = 67;
constexpr double kNumbers = 50;        // the numbers 0 and 5 on the table points
constexpr Point kWindowAt{geo::kWindow.x, geo::kWindow.y};  // the strip's window
constexpr double kWindowSize = geo::kStripMask.width;
constexpr Point kKnob = pixel(geo::kKnobCentre);  // the middle of its mouse box
constexpr double kKnobRadius = 13;
constexpr double kStripHeight = geo::kStrip.height;
constexpr int kLabels = 35;            // 28.1 to 31.5 inHg

// Degrees clockwise from the top for a reading of the 100-ft pointer.
double hundreds(double feet) { return feet * 360.0 / 1000.0; }

void dial(cairo_t* cr) {
    case_plate(cr, 0, 0, 158, 158, 8);
    knob_recess(cr, kKnob, kKnobRadius + 1.5);
    disc(cr, kCentre, kGlass + 1, ink::face);

    for (int ft = 0; ft < 1000; ft += 20) {
        if (ft % 100 == 0)
            tick(cr, kCentre, hundreds(ft), 57, kMarkOuter, 2.4, ink::white);
        else
            tick(cr, kCentre, hundreds(ft), 61.5, kMarkOuter, 1.2, ink::white);
    }
    for (int n = 0; n <= 9; ++n)
        label(cr, std::to_string(n), polar(kCentre, kNumbers, hundreds(100 * n)), Font::CondensedBold, 12,
              ink::white);

    label(cr, "ALT", {kCentre.x, 45}, Font::CondensedBold, 8, ink::white);
    label(cr, "100 FEET", {kCentre.x, 54}, Font::CondensedBold, 5.5, ink::grey);

    // The low-altitude sector below the centre, white with dark hatching.
    cairo_save(cr);
    arc_band(cr, kCentre, 15, 26, 150, 210, ink::white);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kCentre.x, kCentre.y, 26, cairo_angle(150), cairo_angle(210));
    cairo_arc_negative(cr, kCentre.x, kCentre.y, 15, cairo_angle(210), cairo_angle(150));
    cairo_close_path(cr);
    cairo_clip(cr);
    for (double x = kCentre.x - 30; x < kCentre.x + 30; x += 5)
        polygon(cr, {{x, 90}, {x + 2.2, 90}, {x + 14.2, 110}, {x + 12, 110}}, ink::black);
    cairo_restore(cr);
    label(cr, "ENCODING", {kCentre.x, 110.5}, Font::CondensedBold, 5.2, ink::grey);

    // The window's cut-out, a frame round it and an index on either side.
    rounded_rect(cr, kWindowAt.x - 1, kWindowAt.y - 1, kWindowSize + 2, kWindowSize + 2, 2.5);
    set(cr, rgb(70, 70, 74));
    cairo_fill(cr);
    cairo_rectangle(cr, kWindowAt.x, kWindowAt.y, kWindowSize, kWindowSize);
    set(cr, ink::black);
    cairo_fill(cr);
    const double mid = kWindowAt.y + kWindowSize / 2;
    polygon(cr, {{kWindowAt.x - 5, mid - 2.5}, {kWindowAt.x - 1.5, mid}, {kWindowAt.x - 5, mid + 2.5}}, ink::white);
    const double right = kWindowAt.x + kWindowSize;
    polygon(cr, {{right + 5, mid - 2.5}, {right + 1.5, mid}, {right + 5, mid + 2.5}}, ink::white);
}

// Labels 28.1 (top) to 31.5 (bottom), white on the drum's dark ground, with a
// mark between each two.
void strip(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 22, kStripHeight);
    set(cr, rgb(30, 30, 33));
    cairo_fill(cr);
    const double step = (kStripHeight - kWindowSize) / (kLabels - 1);
    for (int k = 0; k < kLabels; ++k) {
        const double y = kWindowSize / 2 + k * step;
        char text[8];
        std::snprintf(text, sizeof text, "%d.%d", (281 + k) / 10, (281 + k) % 10);
        label(cr, text, {kWindowSize / 2, y}, Font::CondensedBold, 8.5, ink::white);
        if (k + 1 < kLabels) {
            cairo_rectangle(cr, kWindowSize / 2 - 2, y + step / 2 - 0.5, 4, 1);
            set(cr, ink::grey);
            cairo_fill(cr);
        }
    }
}

void strip_window(cairo_t* cr) {
    rounded_rect(cr, 0, 0, kWindowSize, kWindowSize, 1.5);
    set(cr, ink::window_mask);
    cairo_fill(cr);
}

// Long thin 100-ft pointer with a counterweight tail.
void hundreds_pointer(cairo_t* cr) {
    const Point p = pixel(geo::kHundredsPivot);
    pointer(cr, p, {.tip = 61, .tail = 0, .blade_width = 3.2, .tip_width = 0.8, .tail_width = 0,
                    .hub_radius = 4.2});
    rounded_rect(cr, p.x - 28.5, p.y - 2.2, 26, 4.4, 2.2);
    set(cr, rgb(52, 52, 56));
    cairo_fill(cr);
    disc(cr, {p.x - 22, p.y}, 4.5, rgb(52, 52, 56));
    disc(cr, p, 4.2, rgb(40, 40, 44));
    disc(cr, p, 1.9, rgb(90, 90, 96));
}

// Short, broad 1,000-ft pointer: a lozenge widest a third of the way out.
void thousands_pointer(cairo_t* cr) {
    const Point p = pixel(geo::kThousandsPivot);
    polygon(cr, {{p.x, p.y - 2.5}, {p.x + 30, p.y - 6.8}, {p.x + 46, p.y}, {p.x + 30, p.y + 6.8}, {p.x, p.y + 2.5}},
            ink::white);
    disc(cr, p, 4.6, rgb(40, 40, 44));
}

// Thin 10,000-ft pointer ending in a broad triangle beyond the numbers.
void tens_pointer(cairo_t* cr) {
    const Point p = pixel(geo::kTensPivot);
    pointer(cr, p, {.tip = 56, .tail = 0, .blade_width = 1.6, .tip_width = 1.2, .tail_width = 0,
                    .hub_radius = 4.4});
    polygon(cr, {{p.x + 53, p.y - 6.5}, {p.x + 63, p.y}, {p.x + 53, p.y + 6.5}}, ink::white);
}

void bezel(cairo_t* cr) {
    instrument_case(cr, {.width = 158, .height = 158, .corner = 8, .centre = kCentre, .glass = kGlass, .ring = 77,
                         .screws = {{12, 12}, {146, 12}, {146, 146}}, .screw_radius = 4.2});
    knob_recess(cr, kKnob, kKnobRadius + 1.5);
}

// The knob seen from the front, its white index pointing right (1013).
void setting_knob(cairo_t* cr) {
    knob(cr, pixel(geo::kKnobPivot), kKnobRadius - 0.5, 20);
    const Point c = pixel(geo::kKnobPivot);
    polygon(cr, {{c.x + 4, c.y - 1.3}, {c.x + 11, c.y - 1.3}, {c.x + 11, c.y + 1.3}, {c.x + 4, c.y + 1.3}},
            ink::white);
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_altimeter(Catalogue& c) {
    c.add(geo::kDial, "altimeter_dial", Keying::Opaque, kFace, dial);
    c.add(geo::kStrip, "altimeter_strip", Keying::Opaque, kFace, strip);
    c.add(geo::kStripMask, "altimeter_strip_mask", Keying::Mask, kFace, strip_window);
    c.add(geo::kHundreds, "altimeter_pointer_100", Keying::Keyed, kFace, hundreds_pointer);
    c.add(geo::kThousands, "altimeter_pointer_1000", Keying::Keyed, kFace, thousands_pointer);
    c.add(geo::kTens, "altimeter_pointer_10000", Keying::Keyed, kFace, tens_pointer);
    c.add(geo::kBezel, "altimeter_bezel", Keying::Keyed, kFace, bezel);
    c.add(geo::kKnobBitmap, "altimeter_knob", Keying::Keyed, kFace, setting_knob);
    c.checks(geo::kChecks);

    // 3,280 ft at 29.92 inHg (the strip 182 of its 411 rows down), the knob
    // a third of its half turn round.
    const double feet = 3280;
    const double strip_down = (29.92 - 28.1) / (31.5 - 28.1) * (kStripHeight - kWindowSize);
    c.preview({"Altimeter at 3,280 ft, 29.92",
               158,
               158,
               {{.id = geo::kDial.id, .at = {0, 0}},
                {.id = geo::kStrip.id, .at = kWindowAt, .mask = geo::kStripMask.id, .offset = {0, -strip_down}},
                {.id = geo::kTens.id, .at = kCentre, .pivot = pixel(geo::kTensPivot),
                 .degrees = feet * 360 / 100000 - 90},
                {.id = geo::kThousands.id, .at = kCentre, .pivot = pixel(geo::kThousandsPivot),
                 .degrees = feet * 360 / 10000 - 90},
                {.id = geo::kHundreds.id, .at = kCentre, .pivot = pixel(geo::kHundredsPivot),
                 .degrees = hundreds(feet) - 90},
                {.id = geo::kBezel.id, .at = {0, 0}},
                {.id = geo::kKnobBitmap.id, .at = kKnob, .pivot = pixel(geo::kKnobPivot), .degrees = 60}}});
}

} // namespace art
