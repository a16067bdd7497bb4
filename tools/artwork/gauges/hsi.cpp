// "HSI" (210-320): square bezel with the window, glide-slope scales and knob
// recesses; compass card, TO/FROM triangle, heading bug, course pointer with
// its deviation dots, deviation bar and its mask with the lubber line and
// the miniature aircraft; glide-slope pointers, NAV and HDG flags, knobs.
//
// Everything that turns, turns about the instrument centre: the needles'
// pivots are placed on it, and the bar's picture lies with its texture centre
// on it (gauges/flight/hsi_geometry.h has the points). The course pointer's
// dots stand a fifth of the bar's travel per unit of deviation apart, the
// outermost at one unit. The glide-slope pointers rest with their tips on the
// scales' centre bars in the centre's row, and the scales' marks stand at
// half and whole units of their travel above and below. The knobs turn about
// the middles of their mouse boxes.
#include <cmath>
#include <numbers>
#include <string>

#include "gauges/flight/hsi_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = hsi_geometry;  // bitmaps, points and boxes, shared with the records

constexpr Point kCentre = pixel(geo::kCentre);
constexpr double kWindow = 70;          // the round window of the bezel
constexpr double kCard = 66.5;          // the card's radius
constexpr Point kCardPivot = pixel(geo::kCardPivot);
constexpr double kDotStep = geo::kDeviationTravel / 5;  // deviation dots, the fifth at the bar's unit
constexpr double kBarHalf = 21;         // half the deviation bar's length
constexpr double kGlideStep = geo::kGlideTravel / 2;  // glide-slope marks: half a unit apart
constexpr Point kCourseKnob = pixel(geo::kCourseKnobAt), kHeadingKnob = pixel(geo::kHeadingKnobAt);
constexpr double kKnobRadius = 14.5;
constexpr Colour kWindowDark = rgb(12, 12, 14);
constexpr Colour kFlagRed = rgb(200, 30, 26);

// One glide-slope scale beside a pointer's travel: arrow marks whose tips
// (at x, pointing `dir`) face the travel, and the centre bar.
void glide_scale(cairo_t* cr, double x, int dir) {
    for (int k : {-2, -1, 1, 2}) {
        const double y = kCentre.y + k * kGlideStep;
        polygon(cr, {{x, y}, {x - dir * 5, y - 2.6}, {x - dir * 5, y + 2.6}}, ink::white);
    }
    cairo_rectangle(cr, dir > 0 ? x - 8 : x, kCentre.y - 1.2, 8, 2.4);
    set(cr, ink::white);
    cairo_fill(cr);
}

void background(cairo_t* cr) {
    case_plate(cr, 0, 0, 186, 177, 10);
    rounded_rect(cr, 3.5, 3.5, 179, 170, 8);
    cairo_set_line_width(cr, 1.2);
    set(cr, rgb(96, 96, 102));
    cairo_stroke(cr);
    round_bezel(cr, kCentre, kWindow, kWindow + 6);
    disc(cr, kCentre, kWindow, kWindowDark);

    // The lubber mark above the window and the 45-degree marks round it.
    const Point t = polar(kCentre, kWindow + 1, 0);
    polygon(cr, {{t.x, t.y}, {t.x - 4.5, t.y - 8}, {t.x + 4.5, t.y - 8}}, ink::white);
    for (int a : {45, 135, 180, 225, 315}) {
        const Point p = polar(kCentre, kWindow + 1, a);
        const Point l = polar(kCentre, kWindow + 7, a - 3.2), r = polar(kCentre, kWindow + 7, a + 3.2);
        polygon(cr, {p, l, r}, ink::white);
    }

    // Glide-slope scales outside the pointers' travel (x 17-22 and 163-168).
    glide_scale(cr, 15.5, 1);
    glide_scale(cr, 170.5, -1);
    label(cr, "GS", {13, 40}, Font::CondensedBold, 8, ink::white);
    label(cr, "GS", {173, 40}, Font::CondensedBold, 8, ink::white);

    for (Point p : {Point{12, 12}, Point{174, 12}}) screw(cr, p, 5, 30 + p.x);
    knob_recess(cr, kCourseKnob, kKnobRadius + 1.5);
    knob_recess(cr, kHeadingKnob, kKnobRadius + 1.5);
    label(cr, "CRS", {kCourseKnob.x + 24, 170}, Font::CondensedBold, 6, ink::grey);
    label(cr, "HDG", {kHeadingKnob.x - 24, 170}, Font::CondensedBold, 6, ink::grey);
}

void card(cairo_t* cr) {
    const Point c = kCardPivot;
    disc(cr, c, kCard, rgb(30, 30, 33));
    for (int d = 0; d < 360; d += 5) {
        const double len = d % 30 == 0 ? 9 : d % 10 == 0 ? 7 : 4;
        tick(cr, c, d, kCard - len, kCard - 0.5, d % 10 == 0 ? 1.6 : 1.1, ink::white);
    }
    for (int d = 0; d < 360; d += 30) {
        static const char* const cardinal[] = {"N", "E", "S", "W"};
        const bool is_cardinal = d % 90 == 0;
        const std::string text = is_cardinal ? cardinal[d / 90] : std::to_string(d / 10);
        cairo_save(cr);
        const Point p = polar(c, kCard - 17, d);
        cairo_translate(cr, p.x, p.y);
        cairo_rotate(cr, d * std::numbers::pi / 180.0);
        label(cr, text, {0, 0}, Font::CondensedBold, is_cardinal ? 13 : 11, ink::white);
        cairo_restore(cr);
    }
}

// White triangle on a dark grey field, 9 to 21 pixels above the centre.
void to_from(cairo_t* cr) {
    polygon(cr, {{12.5, 0}, {23, 12.5}, {2, 12.5}}, rgb(44, 44, 48));
    polygon(cr, {{12.5, 2}, {20, 11.5}, {5, 11.5}}, ink::white);
}

// An amber notch on the card's rim, from 52 to 66 pixels out.
void heading_bug(cairo_t* cr) {
    polygon(cr, {{2, 0.5}, {8, 0.5}, {10.5, 5}, {13, 0.5}, {19, 0.5}, {19, 7}, {13.5, 7}, {10.5, 12.5}, {7.5, 7},
                 {2, 7}},
            ink::amber);
}

// Arrow head at the top, tail at the bottom, the dots across the middle;
// the gap between head and tail is the deviation bar's.
void course_pointer(cairo_t* cr) {
    const Point c = pixel(geo::kPointerPivot);
    const double gap = kBarHalf + 2;
    polygon(cr, {{c.x, 1}, {c.x + 8, 14}, {c.x + 1.8, 14}, {c.x + 1.8, c.y - gap}, {c.x - 1.8, c.y - gap},
                 {c.x - 1.8, 14}, {c.x - 8, 14}},
            ink::yellow);
    cairo_rectangle(cr, c.x - 1.8, c.y + gap, 3.6, 108 - (c.y + gap));
    set(cr, ink::yellow);
    cairo_fill(cr);
    for (int k = -5; k <= 5; ++k) {
        if (k == 0) continue;
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.x + k * kDotStep, c.y, 2.1, 0, 2 * std::numbers::pi);
        set(cr, ink::white);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.8);
        set(cr, rgb(60, 60, 64));
        cairo_stroke(cr);
    }
}

// The bar in the picture's own coordinates, through the texture centre.
void deviation_bar(cairo_t* cr) {
    cairo_rectangle(cr, kCentre.x - 1.8, kCentre.y - kBarHalf, 3.6, 2 * kBarHalf);
    set(cr, ink::yellow);
    cairo_fill(cr);
}

// The card's disc as the window, the lubber line and the miniature aircraft.
void deviation_bar_mask(cairo_t* cr) {
    disc(cr, kCentre, kCard, ink::window_mask);
    cairo_rectangle(cr, kCentre.x - 1, kCentre.y - kCard, 2, 11);
    set(cr, ink::white);
    cairo_fill(cr);
    const Point c = kCentre;
    polygon(cr, {{c.x - 1.6, c.y - 11}, {c.x + 1.6, c.y - 11}, {c.x + 1.6, c.y + 13}, {c.x - 1.6, c.y + 13}},
            ink::orange);
    polygon(cr, {{c.x - 18, c.y - 3.2}, {c.x + 18, c.y - 3.2}, {c.x + 18, c.y - 0.2}, {c.x - 18, c.y - 0.2}},
            ink::orange);
    polygon(cr, {{c.x - 7, c.y + 9.5}, {c.x + 7, c.y + 9.5}, {c.x + 7, c.y + 12.3}, {c.x - 7, c.y + 12.3}},
            ink::orange);
    disc(cr, {c.x, c.y - 11}, 1.6, ink::orange);
}

void glide_pointer(cairo_t* cr, int points) {  // +1 right, -1 left
    const double tip = points > 0 ? 5.8 : 0.2, back = points > 0 ? 0.2 : 5.8;
    polygon(cr, {{tip, 5.5}, {back, 0.3}, {back, 10.7}}, ink::yellow);
}

void flag(cairo_t* cr, const char* text) {
    rounded_rect(cr, 0.5, 0.5, 36, 18, 2);
    set(cr, kFlagRed);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(110, 14, 12));
    cairo_stroke(cr);
    label(cr, text, {18.5, 9.5}, Font::CondensedBold, 11, ink::white);
}

// A knob turned as a needle; its symbol turns with it.
void hsi_knob(cairo_t* cr, bool heading) {
    const Point c = pixel(geo::kKnobPivot);
    knob(cr, c, kKnobRadius - 0.5, 22);
    if (heading) {
        polygon(cr, {{c.x - 6.5, c.y - 4}, {c.x - 2.2, c.y - 4}, {c.x, c.y - 0.5}, {c.x + 2.2, c.y - 4},
                     {c.x + 6.5, c.y - 4}, {c.x + 6.5, c.y + 2.5}, {c.x - 6.5, c.y + 2.5}},
                ink::amber);
    } else {
        polygon(cr, {{c.x, c.y - 8}, {c.x + 4.5, c.y - 2.5}, {c.x + 1.3, c.y - 2.5}, {c.x + 1.3, c.y + 7},
                     {c.x - 1.3, c.y + 7}, {c.x - 1.3, c.y - 2.5}, {c.x - 4.5, c.y - 2.5}},
                ink::yellow);
    }
}

constexpr Rgb kDark{12, 12, 14};
constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_hsi(Catalogue& c) {
    c.add(geo::kCase, "hsi_case", Keying::Opaque, kDark, background);
    c.add(geo::kCard, "hsi_card", Keying::Keyed, kDark, card);
    c.add(geo::kToFrom, "hsi_to_from", Keying::Keyed, Rgb{30, 30, 33}, to_from);
    c.add(geo::kBug, "hsi_heading_bug", Keying::Keyed, Rgb{30, 30, 33}, heading_bug);
    c.add(geo::kPointer, "hsi_course_pointer", Keying::Keyed, Rgb{30, 30, 33}, course_pointer);
    c.add(geo::kBar, "hsi_deviation_bar", Keying::Keyed, Rgb{30, 30, 33}, deviation_bar);
    c.add(geo::kBarMask, "hsi_deviation_bar_mask", Keying::Mask, kDark, deviation_bar_mask);
    c.add(geo::kGlideRight, "hsi_glide_pointer_right", Keying::Keyed, kDark, [](cairo_t* cr) { glide_pointer(cr, -1); });
    c.add(geo::kGlideLeft, "hsi_glide_pointer_left", Keying::Keyed, kDark, [](cairo_t* cr) { glide_pointer(cr, 1); });
    c.add(geo::kNavFlag, "hsi_nav_flag", Keying::Keyed, kFace, [](cairo_t* cr) { flag(cr, "NAV"); });
    c.add(geo::kHeadingKnob, "hsi_heading_knob", Keying::Keyed, kFace, [](cairo_t* cr) { hsi_knob(cr, true); });
    c.add(geo::kCourseKnob, "hsi_course_knob", Keying::Keyed, kFace, [](cairo_t* cr) { hsi_knob(cr, false); });
    c.add(geo::kHdgFlag, "hsi_hdg_flag", Keying::Keyed, kFace, [](cairo_t* cr) { flag(cr, "HDG"); });
    c.checks(geo::kChecks);

    // Heading 30, course 90, bug 120, deviation half a unit, glide slope a
    // quarter unit up, both flags in view.
    const double heading = 30, course = 90, bug = 120, deviation = 0.5;
    const double turn = course - heading;
    // The bar 36 pixels per unit of deviation across the course, along the dots.
    const double t = turn * std::numbers::pi / 180;
    const Point bar{-geo::kDeviationTravel * deviation * std::cos(t), -geo::kDeviationTravel * deviation * std::sin(t)};
    c.preview({"HSI, heading 030, course 090, bug 120",
               186,
               177,
               {{.id = geo::kCase.id, .at = {0, 0}},
                {.id = geo::kCard.id, .at = kCentre, .pivot = kCardPivot, .degrees = -heading},
                {.id = geo::kBug.id, .at = kCentre, .pivot = pixel(geo::kBugPivot), .degrees = bug - heading},
                {.id = geo::kPointer.id, .at = kCentre, .pivot = pixel(geo::kPointerPivot), .degrees = turn},
                {.id = geo::kToFrom.id, .at = kCentre, .pivot = pixel(geo::kToFromPivot), .degrees = turn},
                {.id = geo::kBar.id, .at = {0, 0}, .pivot = kCentre, .degrees = turn, .mask = geo::kBarMask.id,
                 .offset = bar},
                {.id = geo::kNavFlag.id, .at = {geo::kNavFlagAt.x, geo::kNavFlagAt.y}},
                {.id = geo::kHdgFlag.id, .at = {geo::kHdgFlagAt.x, geo::kHdgFlagAt.y}},
                {.id = geo::kGlideLeft.id, .at = {geo::kGlideLeftRest.x, geo::kGlideLeftRest.y - 8.5}},
                {.id = geo::kGlideRight.id, .at = {geo::kGlideRightRest.x, geo::kGlideRightRest.y - 8.5}},
                {.id = geo::kCourseKnob.id, .at = kCourseKnob, .pivot = pixel(geo::kKnobPivot), .degrees = 0},
                {.id = geo::kHeadingKnob.id, .at = kHeadingKnob, .pivot = pixel(geo::kKnobPivot), .degrees = bug}}});
}

} // namespace art
