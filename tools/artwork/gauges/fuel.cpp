// "Fuel_Quantity" (2010-2030) and "Fuel Selector" (2100-2112).
//
// Each fuel gauge is a straight scale along row 36 swept by the tip of a
// needle that turns about a point under the gauge, (57, 92) on the left and
// (178, 92) on the right; the needle picture lies 44 to 75 pixels out from
// there. The tables put 0 (E) at (17, 36) / (139, 36) and 50 (F) at
// (83, 36) / (204, 36); the needle turns linearly in angle between them, so a
// mark for a quantity lies where the needle's line at that angle meets the
// row. LBS above are 6.8 pounds to the unit, so that 340 falls on F. The
// overlay's hood hides the needles' roots.
//
// The selector's handle turns about (110, 56) and points at BOTH (up),
// LEFT and RIGHT, each label inside its mouse box: BOTH (60, 0, 110, 36),
// LEFT (0, 36, 60, 54), RIGHT (170, 36, 60, 54).
#include <cmath>
#include <numbers>
#include <string>

#include "gauges/engine/fuel_quantity_geometry.h"
#include "gauges/engine/fuel_selector_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace quantity = fuel_quantity_geometry;  // bitmaps and points, shared with the records
namespace selector = fuel_selector_geometry;  // the same for the selector

constexpr double kRow = 36.5;    // the scale line's middle
constexpr double kLbsPerUnit = 6.8;
constexpr double kHood = 45;     // radius of the overlay's hood about each pivot
constexpr Point kLeftPivot = pixel(quantity::kLeftPivot), kRightPivot = pixel(quantity::kRightPivot);

struct FuelScale {
    TableScale table;
    // Where the needle's line for `units` crosses the scale row.
    double x(double units) const {
        const double a = table.angle(units) * std::numbers::pi / 180.0;
        return table.pivot().x + (table.pivot().y - kRow) * std::tan(a);
    }
};

const FuelScale& left_scale() {
    static const FuelScale s{TableScale(kLeftPivot, {{quantity::kLeftEmpty.value, pixel(quantity::kLeftEmpty.at)}, {quantity::kLeftFull.value, pixel(quantity::kLeftFull.at)}})};
    return s;
}
const FuelScale& right_scale() {
    static const FuelScale s{TableScale(kRightPivot, {{quantity::kRightEmpty.value, pixel(quantity::kRightEmpty.at)}, {quantity::kRightFull.value, pixel(quantity::kRightFull.at)}})};
    return s;
}

void vertical_mark(cairo_t* cr, double x, double y0, double y1, double width, Colour c) {
    cairo_rectangle(cr, x - width / 2, y0, width, y1 - y0);
    set(cr, c);
    cairo_fill(cr);
}

void fuel_scale(cairo_t* cr, const FuelScale& s) {
    const double e = s.x(0), f = s.x(50);
    // A red band over the last few units before empty.
    cairo_rectangle(cr, e, kRow - 0.5, s.x(5) - e, 3);
    set(cr, ink::red);
    cairo_fill(cr);
    cairo_rectangle(cr, e - 0.5, kRow - 0.5, f - e + 1, 1);  // the line, rows 36 only
    set(cr, ink::white);
    cairo_fill(cr);
    // Gallons below, every 5, numbered every 10.
    for (int g = 0; g <= 50; g += 5) {
        vertical_mark(cr, s.x(g), kRow - 0.5, kRow + (g % 10 == 0 ? 5.5 : 3.5), g % 10 == 0 ? 1.2 : 0.9, ink::white);
        if (g % 10 == 0 && g > 0) label(cr, std::to_string(g), {s.x(g), kRow + 8.7}, Font::Condensed, 6, ink::white);
    }
    // Pounds above, every 20 from 100 to 340, numbered every 100.
    for (int lb = 100; lb <= 340; lb += 20) {
        const double x = s.x(lb / kLbsPerUnit);
        vertical_mark(cr, x, kRow - (lb % 100 == 0 ? 6 : 3.5), kRow + 0.5, lb % 100 == 0 ? 1.2 : 0.9, ink::white);
        if (lb % 100 == 0) label(cr, std::to_string(lb), {x, kRow - 11}, Font::Condensed, 6, ink::white);
    }
    vertical_mark(cr, e, kRow - 6, kRow + 6, 1.2, ink::white);  // the empty mark
    label(cr, "E", {e, kRow - 11}, Font::CondensedBold, 6.5, ink::red);
    label(cr, "F", {f + 0.5, kRow - 11}, Font::CondensedBold, 6.5, ink::white);
    label(cr, "LBS", {f + 14, kRow - 11}, Font::Condensed, 5.5, ink::grey);
    label(cr, "GALS", {f + 15, kRow + 8.7}, Font::Condensed, 5.5, ink::grey);
}

void fuel_face(cairo_t* cr) {
    for (double x0 : {0.0, 116.0}) {
        case_plate(cr, x0, 0, 116, 59, 5);
        rounded_rect(cr, x0 + 4, 4, 108, 51, 3);
        set(cr, ink::face);
        cairo_fill(cr);
    }
    fuel_scale(cr, left_scale());
    fuel_scale(cr, right_scale());
}

// The hood over each needle's root, the legends, and the case's screws;
// everything else left clear.
void fuel_labels(cairo_t* cr) {
    struct Gauge {
        Point pivot;
        double x0;
        const char* side;
    };
    for (const Gauge& g : {Gauge{kLeftPivot, 0, "LEFT"}, Gauge{kRightPivot, 116, "RIGHT"}}) {
        cairo_save(cr);
        rounded_rect(cr, g.x0 + 4, 4, 108, 51, 3);
        cairo_clip(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, g.pivot.x, g.pivot.y, kHood, 0, 2 * std::numbers::pi);
        fill_linear(cr, {0, g.pivot.y - kHood}, {0, 59}, {{0, rgb(86, 86, 92)}, {0.12, rgb(52, 52, 57)}, {1, rgb(34, 34, 38)}});
        cairo_restore(cr);
        label(cr, g.side, {g.pivot.x, 52}, Font::CondensedBold, 6.5, ink::white);
        label(cr, "FUEL", {g.pivot.x, 11}, Font::CondensedBold, 6, ink::grey);
        for (double sx : {g.x0 + 6.5, g.x0 + 109.5}) screw(cr, {sx, 6.5}, 2.2, 30 + sx);
    }
}

// A tapered tip along the row through the pivot, 44 to 75 pixels out.
void fuel_needle(cairo_t* cr) {
    polygon(cr, {{0, 1.2}, {30.8, 3.5}, {0, 5.8}}, ink::white);
}

// Fuel selector.
constexpr Point kHub{selector::kHub.x, selector::kHub.y};

void placard(cairo_t* cr) {
    case_plate(cr, 0, 0, 220, 90, 6);
    for (Point p : {Point{8, 8}, Point{212, 8}, Point{8, 82}, Point{212, 82}}) screw(cr, p, 3.2, 20 + p.x);
    label(cr, "BOTH", {kHub.x, 10}, Font::CondensedBold, 10, ink::white);
    label(cr, "LEFT", {30, kHub.y}, Font::CondensedBold, 10, ink::white);
    label(cr, "RIGHT", {190, kHub.y}, Font::CondensedBold, 10, ink::white);
    label(cr, "FUEL", {kHub.x - 60, 81}, Font::CondensedBold, 8, ink::grey);
    label(cr, "SELECTOR", {kHub.x + 60, 81}, Font::CondensedBold, 8, ink::grey);
    // The valve's rosette with an index at each position.
    disc(cr, kHub, 34, rgb(62, 62, 68));
    disc(cr, kHub, 32.5, rgb(30, 30, 34));
    for (double a : {0.0, 270.0, 90.0}) {
        const Point tip = polar(kHub, 35.5, a), l = polar(kHub, 40, a - 4.5), r = polar(kHub, 40, a + 4.5);
        polygon(cr, {tip, l, r}, ink::white);
    }
}

// The handle, pointing `degrees` clockwise from up: a long pointer end with
// a white index line and a broad grip behind the hub.
void handle(cairo_t* cr, double degrees) {
    placard(cr);
    cairo_save(cr);
    cairo_translate(cr, kHub.x + 1.5, kHub.y + 2.5);  // its shadow on the plate
    cairo_rotate(cr, degrees * std::numbers::pi / 180.0);
    polygon(cr, {{0, -31}, {8, -10}, {9, 14}, {-9, 14}, {-8, -10}}, rgb(8, 8, 10, 0.6));
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, kHub.x, kHub.y);
    cairo_rotate(cr, degrees * std::numbers::pi / 180.0);
    cairo_move_to(cr, 0, -31);
    cairo_line_to(cr, 8, -10);
    cairo_curve_to(cr, 10, 0, 10, 10, 9, 14);
    cairo_line_to(cr, -9, 14);
    cairo_curve_to(cr, -10, 10, -10, 0, -8, -10);
    cairo_close_path(cr);
    cairo_path_t* outline = cairo_copy_path(cr);
    fill_linear(cr, {-10, 0}, {10, 0}, {{0, rgb(120, 24, 20)}, {0.4, rgb(226, 52, 40)}, {1, rgb(110, 20, 16)}});
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(60, 12, 10));
    cairo_stroke(cr);
    cairo_rectangle(cr, -1, -27, 2, 20);
    set(cr, ink::white);
    cairo_fill(cr);
    cairo_restore(cr);
    disc(cr, kHub, 4.5, rgb(170, 170, 176));
    disc(cr, kHub, 2.2, rgb(90, 90, 96));
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_fuel(Catalogue& c) {
    c.add(quantity::kScales, "fuel_quantity_scales", Keying::Opaque, kFace, fuel_face);
    c.add(quantity::kNeedle, "fuel_quantity_needle", Keying::Keyed, kFace, fuel_needle);
    c.add(quantity::kLabels, "fuel_quantity_labels", Keying::Keyed, kFace, fuel_labels);
    c.add(selector::kPlacard, "fuel_selector_placard", Keying::Opaque, kFace, placard);
    c.add(selector::kBoth, "fuel_selector_both", Keying::Opaque, kFace, [](cairo_t* cr) { handle(cr, 0); });
    c.add(selector::kLeft, "fuel_selector_left", Keying::Opaque, kFace, [](cairo_t* cr) { handle(cr, -90); });
    c.add(selector::kRight, "fuel_selector_right", Keying::Opaque, kFace, [](cairo_t* cr) { handle(cr, 90); });
    c.checks(quantity::kChecks);
    c.checks(selector::kChecks);

    const Point root = pixel(quantity::kNeedlePivot);
    c.preview({"Fuel_Quantity, 35 and 12 units",
               232,
               59,
               {{.id = quantity::kScales.id, .at = {0, 0}},
                {.id = quantity::kNeedle.id, .at = kLeftPivot, .pivot = root, .degrees = left_scale().table.angle(35) - 90},
                {.id = quantity::kNeedle.id, .at = kRightPivot, .pivot = root, .degrees = right_scale().table.angle(12) - 90},
                {.id = quantity::kLabels.id, .at = {0, 0}}}});
    c.preview({"Fuel Selector on LEFT", 220, 90, {{.id = selector::kLeft.id, .at = {0, 0}}}});
}

} // namespace art
