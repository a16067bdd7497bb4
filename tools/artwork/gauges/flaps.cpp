// "Flaps" (1070-1090) and "Cowl_Flaps" (1490, 2000): the wing flap selector
// with its handle and position arrow, and the cowl flap knob in its slot.
//
// Flaps: the handle (24 x 9) rests at (17, 14) and the arrow (8 x 14) at
// (43, 12); both slide 50 pixels down at full flaps, so the detents UP, 10,
// 20 and FULL stand a third of that apart, level with the middle of the
// handle. Cowl flaps: the knob (60 x 46) slides from (0, 151), CLOSED, up
// 134 pixels to (0, 17), OPEN; the slot spans the path of its middle.
#include <string>

#include "gauges/engine/cowl_flaps_geometry.h"
#include "gauges/engine/flaps_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

// Flaps.
namespace flaps = flaps_geometry;  // bitmaps and points, shared with the records

constexpr double kTravel = flaps::kTravel;
constexpr double kHandleTop = flaps::kHandleAt.y, kHandleLeft = flaps::kHandleAt.x;
constexpr double kDetentUp = kHandleTop + 4.5;  // the handle's middle at UP
constexpr Colour kPlacard = rgb(226, 226, 220);

double detent(int k) { return kDetentUp + kTravel * k / 3; }

void flaps_face(cairo_t* cr) {
    case_plate(cr, 0, 0, 52, 75, 4);
    label(cr, "WING FLAPS", {26, 5.5}, Font::CondensedBold, 5.6, ink::white);
    slot(cr, kHandleLeft + 9, detent(0) - 4, 6, kTravel + 8);
    static const char* const names[] = {"UP", "10\u00B0", "20\u00B0", "FULL"};
    for (int k = 0; k < 4; ++k) {
        const double y = detent(k);
        label(cr, names[k], {8.5, y}, Font::CondensedBold, 5.6, ink::white);
        // Marks on both sides of the slot, where the arrow points.
        cairo_rectangle(cr, 16, y - 0.6, 7, 1.2);
        cairo_rectangle(cr, 36, y - 0.6, 7, 1.2);
        set(cr, ink::white);
        cairo_fill(cr);
    }
}

// An airfoil-shaped grip, leading edge to the left, lit from above.
void flaps_handle(cairo_t* cr) {
    cairo_move_to(cr, 4.5, 0.8);
    cairo_curve_to(cr, 1.2, 0.8, 0.5, 3, 0.5, 4.5);
    cairo_curve_to(cr, 0.5, 6.2, 1.5, 8.2, 4.5, 8.2);
    cairo_line_to(cr, 23.5, 7);
    cairo_line_to(cr, 23.5, 2.6);
    cairo_close_path(cr);
    cairo_path_t* outline = cairo_copy_path(cr);
    fill_linear(cr, {0, 0.8}, {0, 8.2}, {{0, rgb(250, 250, 246)}, {0.55, rgb(210, 210, 206)}, {1, rgb(130, 130, 128)}});
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    cairo_set_line_width(cr, 0.8);
    set(cr, rgb(70, 70, 74));
    cairo_stroke(cr);
}

// Points left at the marks, its tip level with the handle's middle.
void flaps_arrow(cairo_t* cr) {
    polygon(cr, {{0.3, 6.5}, {7.7, 0.7}, {7.7, 12.3}}, ink::orange);
}

// Cowl flaps.
namespace cowl = cowl_flaps_geometry;  // bitmaps and points, shared with the records

constexpr double kKnobClosed = cowl::kKnobClosed.y, kKnobTravel = cowl::kKnobTravel;
constexpr double kKnobMiddle = cowl::kKnobMiddle;  // the knob's middle row, from its top
constexpr double kSlotX = cowl::kSlotX;

void cowl_face(cairo_t* cr) {
    case_plate(cr, 0, 0, 100, 220, 6);
    label(cr, "COWL FLAPS", {50, 8.5}, Font::CondensedBold, 9, ink::white);
    const double open = kKnobClosed - kKnobTravel + kKnobMiddle, closed = kKnobClosed + kKnobMiddle;
    slot(cr, kSlotX - 4, open - 6, 8, closed - open + 12);
    for (int k = 0; k <= 4; ++k) {
        const double y = open + (closed - open) * k / 4;
        cairo_rectangle(cr, 64, y - 0.75, k % 2 == 0 ? 10 : 6, 1.5);
        set(cr, ink::white);
        cairo_fill(cr);
    }
    label(cr, "OPEN", {78, open - 10}, Font::CondensedBold, 8, ink::white);
    label(cr, "CLOSED", {78, closed + 10}, Font::CondensedBold, 8, ink::white);
    // Arrows along the marks, towards each end.
    polygon(cr, {{69, open + 8}, {66, open + 14}, {72, open + 14}}, ink::grey);
    polygon(cr, {{69, closed - 8}, {66, closed - 14}, {72, closed - 14}}, ink::grey);
    for (Point p : {Point{8, 8}, Point{92, 8}, Point{8, 212}, Point{92, 212}}) screw(cr, p, 3.5, 40 + p.y);
}

// A ribbed black lever knob across the slot, on its stem.
void cowl_knob(cairo_t* cr) {
    cairo_rectangle(cr, kSlotX - 2.5, kKnobMiddle - 14, 5, 28);
    fill_linear(cr, {kSlotX - 2.5, 0}, {kSlotX + 2.5, 0},
                {{0, rgb(90, 90, 96)}, {0.45, rgb(200, 200, 206)}, {1, rgb(70, 70, 76)}});
    rounded_rect(cr, 3, kKnobMiddle - 10, 54, 20, 6);
    cairo_path_t* outline = cairo_copy_path(cr);
    fill_linear(cr, {0, kKnobMiddle - 10}, {0, kKnobMiddle + 10},
                {{0, rgb(96, 96, 102)}, {0.35, rgb(48, 48, 52)}, {1, rgb(18, 18, 20)}});
    for (double x = 10; x <= 50; x += 4) {
        cairo_rectangle(cr, x - 0.6, kKnobMiddle - 7, 1.2, 14);
        set(cr, rgb(12, 12, 14, 0.8));
        cairo_fill(cr);
    }
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(120, 120, 126));
    cairo_stroke(cr);
    label(cr, "COWL", {30, kKnobMiddle + 0.5}, Font::CondensedBold, 7, ink::white);
}

constexpr Rgb kPlate{40, 40, 44};

} // namespace

void add_flaps(Catalogue& c) {
    c.add(flaps::kFace, "flaps_face", Keying::Opaque, kPlate, flaps_face);
    c.add(flaps::kHandle, "flaps_handle", Keying::Keyed, kPlate, flaps_handle);
    c.add(flaps::kArrow, "flaps_arrow", Keying::Keyed, kPlate, flaps_arrow);
    c.checks(flaps::kChecks);
    c.add(cowl::kFace, "cowl_flaps_face", Keying::Opaque, kPlate, cowl_face);
    c.add(cowl::kKnob, "cowl_flaps_knob", Keying::Keyed, kPlate, cowl_knob);
    c.checks(cowl::kChecks);

    // Handle at 20 degrees, the flaps still on their way (arrow at 10).
    c.preview({"Flaps, handle 20, flaps at 10",
               52,
               75,
               {{.id = flaps::kFace.id, .at = {0, 0}},
                {.id = flaps::kHandle.id, .at = {kHandleLeft, kHandleTop + kTravel * 2 / 3}},
                {.id = flaps::kArrow.id, .at = {flaps::kArrowAt.x, flaps::kArrowAt.y + kTravel / 3}}}});
    c.preview({"Cowl_Flaps half open",
               100,
               220,
               {{.id = cowl::kFace.id, .at = {0, 0}},
                {.id = cowl::kKnob.id, .at = {cowl::kKnobClosed.x, kKnobClosed - kKnobTravel / 2}}}});
}

} // namespace art
