// "Tachometer" (460-491, 1000-1011): dial in hundreds of RPM, needle, the
// six drums of the hour meter and the bezel.
//
// The needle turns about (72, 72); the speed table's points, 0 to 3,500 RPM
// in steps of 500, lie on the long marks, which run from radius 44 to 62
// because the points stand 47 to 60 pixels out. The drums show through
// 8 x 12 windows at x = 44, 53, ... 89, y = 95: one pixel of the face
// between them, where the decimal point sits before the tenths.
#include <cmath>
#include <string>

#include "gauges/engine/tachometer_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = tachometer_geometry;  // bitmaps and points, shared with the records

constexpr Point kCentre = pixel(geo::kCentre);
constexpr double kGlass = 64, kRing = 70.5;
constexpr double kMarkOuter = 62;
constexpr double kDrumTop = geo::kFirstDrum.y, kDrumLeft = geo::kFirstDrum.x, kDrumStep = geo::kDrumStep;
constexpr int kDrums = geo::kDrums;
constexpr Colour kTenths = rgb(236, 232, 220);  // the tenths drum's light ground

const TableScale& rpm() {
    static const TableScale scale(kCentre, {{geo::kRpm0.value, pixel(geo::kRpm0.at)},
                                            {geo::kRpm500.value, pixel(geo::kRpm500.at)},
                                            {geo::kRpm1000.value, pixel(geo::kRpm1000.at)},
                                            {geo::kRpm1500.value, pixel(geo::kRpm1500.at)},
                                            {geo::kRpm2000.value, pixel(geo::kRpm2000.at)},
                                            {geo::kRpm2500.value, pixel(geo::kRpm2500.at)},
                                            {geo::kRpm3000.value, pixel(geo::kRpm3000.at)},
                                            {geo::kRpm3500.value, pixel(geo::kRpm3500.at)}});
    return scale;
}

void face(cairo_t* cr) {
    case_plate(cr, 0, 0, 143, 143, 8);
    disc(cr, kCentre, kGlass + 1, ink::face);

    // Normal operating range under the marks, and the red line at 2,700.
    arc_band(cr, kCentre, 57, kMarkOuter, rpm().angle(2100), rpm().angle(2700), ink::green);
    for (int r = 0; r <= 3500; r += 100) {
        const double a = rpm().angle(r);
        if (r % 500 == 0)
            tick(cr, kCentre, a, 44, kMarkOuter, 2.4, ink::white);
        else
            tick(cr, kCentre, a, 56, kMarkOuter, 1.3, ink::white);
    }
    tick(cr, kCentre, rpm().angle(2700), 50, kMarkOuter + 1, 2.4, ink::red);

    for (int r = 500; r <= 3000; r += 500)
        label(cr, std::to_string(r / 100), polar(kCentre, 35.5, rpm().angle(r)), Font::CondensedBold, 11,
              ink::white);
    label(cr, "RPM", {kCentre.x, 54}, Font::CondensedBold, 7.5, ink::white);
    label(cr, "X 100", {kCentre.x, 62.5}, Font::Condensed, 5.5, ink::grey);

    // The hour meter's window: a dark frame round the six drums, the face
    // showing between them as dividers.
    const double right = kDrumLeft + kDrumStep * (kDrums - 1) + 8;
    rounded_rect(cr, kDrumLeft - 2, kDrumTop - 2, right - kDrumLeft + 4, 16, 2);
    set(cr, rgb(92, 92, 98));
    cairo_fill(cr);
    cairo_rectangle(cr, kDrumLeft - 1, kDrumTop - 1, right - kDrumLeft + 2, 14);
    set(cr, ink::black);
    cairo_fill(cr);
    disc(cr, {kDrumLeft + 4 * kDrumStep - 0.5, kDrumTop + 10.5}, 0.9, ink::white);  // before the tenths
    label(cr, "HOURS", {kCentre.x - 2, 117}, Font::CondensedBold, 6.5, ink::grey);
}

void needle(cairo_t* cr) {
    pointer(cr, pixel(geo::kNeedlePivot), {.tip = 57, .tail = 0, .blade_width = 4, .tip_width = 0.8, .tail_width = 0,
                              .hub_radius = 5.2});
}

void bezel(cairo_t* cr) {
    instrument_case(cr, {.width = 143, .height = 143, .corner = 8, .centre = kCentre, .glass = kGlass,
                         .ring = kRing, .screws = {{10, 10}, {133, 10}, {10, 133}, {133, 133}},
                         .screw_radius = 3.8});
}

// The running mark: an hourglass in every cell, so that it turns without a seam.
void running_mark(cairo_t* cr) {
    drum_strip(cr, 8, 12, 11, ink::black, [](cairo_t* c, int, Point at) {
        cairo_move_to(c, at.x - 3, at.y - 4.5);
        cairo_line_to(c, at.x + 3, at.y - 4.5);
        cairo_line_to(c, at.x + 0.6, at.y);
        cairo_line_to(c, at.x + 3, at.y + 4.5);
        cairo_line_to(c, at.x - 3, at.y + 4.5);
        cairo_line_to(c, at.x - 0.6, at.y);
        cairo_close_path(c);
        set(c, ink::white);
        cairo_fill(c);
    });
}

void drum_window(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 8, 12);
    set(cr, ink::window_mask);
    cairo_fill(cr);
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_tachometer(Catalogue& c) {
    c.add(geo::kDial, "tachometer_face", Keying::Opaque, kFace, face);
    c.add(geo::kNeedle, "tachometer_needle", Keying::Keyed, kFace, needle);
    c.add(geo::kBezel, "tachometer_bezel", Keying::Keyed, kFace, bezel);
    c.add(geo::kDigits, "hour_drum", Keying::Opaque, kFace,
          [](cairo_t* cr) { digit_drum(cr, 8, 12, ink::black, ink::white, 10.5); });
    c.add(geo::kDigitsMask, "hour_drum_mask", Keying::Mask, kFace, drum_window);
    c.add(geo::kTenths, "hour_tenths_drum", Keying::Opaque, kFace,
          [](cairo_t* cr) { digit_drum(cr, 8, 12, kTenths, ink::black, 10.5); });
    c.add(geo::kTenthsMask, "hour_tenths_drum_mask", Keying::Mask, kFace, drum_window);
    c.add(geo::kRunningMark, "hour_running_mark", Keying::Opaque, kFace, running_mark);
    c.add(geo::kRunningMarkMask, "hour_running_mark_mask", Keying::Mask, kFace, drum_window);
    c.checks(geo::kChecks);

    // 2,400 RPM; the meter reads 1234.5 with the running mark between cells.
    Preview p{"Tachometer at 2400 RPM, 1234.5 h", 143, 143, {{.id = geo::kDial.id, .at = {0, 0}}}};
    p.layers.push_back({.id = geo::kNeedle.id, .at = kCentre, .pivot = pixel(geo::kNeedlePivot), .degrees = rpm().angle(2400) - 90});
    const double cells[kDrums] = {1, 2, 3, 4, 5, 3.3};
    const int strips[kDrums] = {geo::kDigits.id, geo::kDigits.id, geo::kDigits.id, geo::kDigits.id, geo::kTenths.id,
                                geo::kRunningMark.id};
    for (int i = 0; i < kDrums; ++i)
        p.layers.push_back({.id = strips[i], .at = {kDrumLeft + kDrumStep * i, kDrumTop}, .mask = strips[i] + 1,
                            .offset = {0, -12 * cells[i]}});
    p.layers.push_back({.id = geo::kBezel.id, .at = {0, 0}});
    c.preview(std::move(p));
}

} // namespace art
