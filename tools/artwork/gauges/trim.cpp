// "Rudder_Trim" (1410-1446) and "Vertical_Trim" (1450-1486): trim wheels
// seen edge-on through a window of the cover plate, and the position
// pointer over its scale.
//
// Each wheel is an icon of six pictures, successive sixths of one ridge's
// spacing: the rudder wheel's ridges move right from picture to picture (its
// pictures advance as the trim goes nose right), the elevator wheel's move up
// (its pictures run against the trim, whose increase moves the pointer down
// to NOSE UP). The rudder pointer (4 x 15, at (120, 25)) moves 4.6 pixels a
// degree, the elevator pointer (15 x 3, at (64, 106)) 1.525; the scales are
// marked every 5 degrees to 20 either way about the pointers' rest places.
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "gauges/engine/rudder_trim_geometry.h"
#include "gauges/engine/vertical_trim_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace rudder = rudder_trim_geometry;      // bitmaps and points, shared with the records
namespace elevator = vertical_trim_geometry;  // the same for the elevator trim

constexpr double kRidgeSpacing = 7.5;  // degrees of the wheel between ridges
constexpr int kPhases = 6;
constexpr Colour kCover = rgb(46, 46, 51);

// A wheel's rim seen from the front, drawn with its motion along x in a
// frame whose origin is the rim's middle: `half` pixels either way, `width`
// across. `phase` (0 to 1) turns it by that part of a ridge's spacing, +x.
void wheel_rim(cairo_t* cr, double half, double width, double phase) {
    const double radius = half / std::sin(84 * std::numbers::pi / 180);
    cairo_rectangle(cr, -half, -width / 2, 2 * half, width);
    fill_linear(cr, {-half, 0}, {half, 0},
                {{0, rgb(14, 14, 16)}, {0.25, rgb(60, 60, 66)}, {0.45, rgb(104, 104, 110)}, {0.6, rgb(92, 92, 98)},
                 {0.8, rgb(50, 50, 55)}, {1, rgb(14, 14, 16)}});
    for (int i = -12; i <= 12; ++i) {
        const double a = (i + phase) * kRidgeSpacing;
        if (std::abs(a) > 84) continue;
        const double rad = a * std::numbers::pi / 180;
        const double x = radius * std::sin(rad), foreshortened = std::cos(rad);
        // The groove and the lit face of the ridge beside it.
        cairo_rectangle(cr, x - 1.6 * foreshortened, -width / 2 + 1, 1.6 * foreshortened, width - 2);
        set(cr, rgb(10, 10, 12, 0.85));
        cairo_fill(cr);
        cairo_rectangle(cr, x, -width / 2 + 1, 1.4 * foreshortened, width - 2);
        set(cr, rgb(196, 196, 202, 0.2 + 0.7 * foreshortened));
        cairo_fill(cr);
    }
    // The rim's two edges.
    cairo_rectangle(cr, -half, -width / 2, 2 * half, 1);
    set(cr, rgb(110, 110, 116, 0.6));
    cairo_fill(cr);
    cairo_rectangle(cr, -half, width / 2 - 1, 2 * half, 1);
    set(cr, rgb(8, 8, 10, 0.6));
    cairo_fill(cr);
}

using Window = std::array<double, 4>;  // x, y, width, height

// A cover plate over the whole gauge with its windows left clear.
void cover(cairo_t* cr, double w, double h, std::initializer_list<Window> windows) {
    case_plate(cr, 0, 0, w, h, 5);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (const auto& [x, y, ww, wh] : windows) {
        rounded_rect(cr, x, y, ww, wh, 3);
        cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const auto& [x, y, ww, wh] : windows) {
        rounded_rect(cr, x - 0.5, y - 0.5, ww + 1, wh + 1, 3.5);
        cairo_set_line_width(cr, 1);
        set(cr, rgb(16, 16, 18));
        cairo_stroke(cr);
    }
}

// The face under the cover: the scale's window with a mark every 5 degrees
// to 20 either way, `mark` giving each one's path (degrees, length, width),
// and the wheel's dark well.
void trim_face(cairo_t* cr, double w, double h, const Window& scale, const Window& wheel,
               const std::function<void(int, double, double)>& mark) {
    case_plate(cr, 0, 0, w, h, 5);
    cairo_rectangle(cr, scale[0], scale[1], scale[2], scale[3]);
    set(cr, ink::face);
    cairo_fill(cr);
    for (int d = -20; d <= 20; d += 5) {
        mark(d, d % 10 == 0 ? 6 : 4, d == 0 ? 2 : 1.2);
        set(cr, d == 0 ? ink::white : ink::grey);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, wheel[0], wheel[1], wheel[2], wheel[3]);
    set(cr, rgb(10, 10, 12));
    cairo_fill(cr);
}

// --- Rudder trim -------------------------------------------------------------

constexpr double kRudderZero = rudder::kPointerMiddle;  // the pointer's middle at zero trim
constexpr double kRudderPerDegree = 4.6;
constexpr Window kScaleWindow{16, 16, 218, 26}, kWheelWindow{41, 45, 178, 28};

void rudder_face(cairo_t* cr) {
    trim_face(cr, 250, 85, kScaleWindow, kWheelWindow, [cr](int d, double length, double width) {
        cairo_rectangle(cr, kRudderZero + d * kRudderPerDegree - width / 2, 18, width, length);
    });
}

void rudder_wheel(cairo_t* cr, int picture) {
    // The icon's box is rudder::kWheelBox; the rim shows in the window.
    cairo_translate(cr, rudder::kWheelBox.width / 2, 23);
    wheel_rim(cr, 90, 26, static_cast<double>(picture) / kPhases);
}

// Points up at the marks: a blade with a pointed top.
void rudder_pointer(cairo_t* cr) {
    polygon(cr, {{2, 0}, {4, 4}, {4, 15}, {0, 15}, {0, 4}}, ink::orange);
}

void rudder_cover(cairo_t* cr) {
    cover(cr, 250, 85, {kScaleWindow, kWheelWindow});
    label(cr, "NOSE LEFT", {53, 8.5}, Font::CondensedBold, 8, ink::white);
    label(cr, "NOSE RIGHT", {196, 8.5}, Font::CondensedBold, 8, ink::white);
    label(cr, "RUDDER TRIM", {125, 79}, Font::CondensedBold, 7.5, ink::grey);
    polygon(cr, {{19, 8.5}, {25, 5}, {25, 12}}, ink::white);
    polygon(cr, {{231, 8.5}, {225, 5}, {225, 12}}, ink::white);
    for (Point p : {Point{7, 7}, Point{243, 7}, Point{7, 78}, Point{243, 78}}) screw(cr, p, 3, 25 + p.x);
}

// --- Elevator trim -----------------------------------------------------------

constexpr double kElevatorZero = elevator::kPointerMiddle;  // the pointer's middle row at zero trim
constexpr double kElevatorPerDegree = 1.525;
constexpr Window kElevatorScale{56, 64, 34, 87}, kElevatorWheel{15, 24, 22, 210};

void elevator_face(cairo_t* cr) {
    trim_face(cr, 100, 270, kElevatorScale, kElevatorWheel, [cr](int d, double length, double width) {
        cairo_rectangle(cr, 80, kElevatorZero + d * kElevatorPerDegree - width / 2, length + 1, width);
    });
}

void elevator_wheel(cairo_t* cr, int picture) {
    // The icon's box is (14, 14, 35, 230), the rim under the mouse box's 25
    // pixels; its motion runs up the bitmap.
    cairo_translate(cr, 12, 115);
    cairo_rotate(cr, -std::numbers::pi / 2);
    wheel_rim(cr, 105, 22, static_cast<double>(picture) / kPhases);
}

// Points right at the marks.
void elevator_pointer(cairo_t* cr) {
    polygon(cr, {{0, 0}, {11, 0}, {15, 1.5}, {11, 3}, {0, 3}}, ink::orange);
}

void elevator_cover(cairo_t* cr) {
    cover(cr, 100, 270, {kElevatorScale, kElevatorWheel});
    label(cr, "NOSE", {73, 44}, Font::CondensedBold, 8, ink::white);
    label(cr, "DOWN", {73, 54}, Font::CondensedBold, 8, ink::white);
    label(cr, "NOSE", {73, 161}, Font::CondensedBold, 8, ink::white);
    label(cr, "UP", {73, 171}, Font::CondensedBold, 8, ink::white);
    polygon(cr, {{73, 30}, {69, 36}, {77, 36}}, ink::white);
    polygon(cr, {{73, 185}, {69, 179}, {77, 179}}, ink::white);
    label(cr, "ELEVATOR", {50, 249}, Font::CondensedBold, 7, ink::grey);
    label(cr, "TRIM", {50, 258}, Font::CondensedBold, 7, ink::grey);
    for (Point p : {Point{8, 8}, Point{92, 8}, Point{8, 262}, Point{92, 262}}) screw(cr, p, 3, 25 + p.y);
}

constexpr Rgb kPlate{40, 40, 44};

} // namespace

void add_trim(Catalogue& c) {
    static_assert(rudder::kWheelPictures == kPhases && elevator::kWheelPictures == kPhases);
    c.add(rudder::kFace, "rudder_trim_face", Keying::Opaque, kPlate, rudder_face);
    c.add(rudder::kCover, "rudder_trim_cover", Keying::Keyed, kPlate, rudder_cover);
    c.add(rudder::kPointer, "rudder_trim_pointer", Keying::Keyed, kPlate, rudder_pointer);
    c.add(elevator::kFace, "elevator_trim_face", Keying::Opaque, kPlate, elevator_face);
    c.add(elevator::kCover, "elevator_trim_cover", Keying::Keyed, kPlate, elevator_cover);
    c.add(elevator::kPointer, "elevator_trim_pointer", Keying::Keyed, kPlate, elevator_pointer);
    for (int k = 0; k < kPhases; ++k) {
        const std::string n = std::to_string(k + 1);
        c.add(rudder::wheel(k), "rudder_trim_wheel_" + n, Keying::Keyed, kPlate,
              [k](cairo_t* cr) { rudder_wheel(cr, k); });
        c.add(elevator::wheel(k), "elevator_trim_wheel_" + n, Keying::Keyed, kPlate,
              [k](cairo_t* cr) { elevator_wheel(cr, k); });
    }
    c.checks(rudder::kChecks);
    c.checks(elevator::kChecks);

    c.preview({"Rudder_Trim, 8 degrees nose right",
               250,
               85,
               {{.id = rudder::kFace.id, .at = {0, 0}},
                {.id = rudder::kWheel.id, .at = {rudder::kWheelBox.x, rudder::kWheelBox.y}},
                {.id = rudder::kPointer.id, .at = {rudder::kPointerRest.x + 8 * kRudderPerDegree, rudder::kPointerRest.y}},
                {.id = rudder::kCover.id, .at = {0, 0}}}});
    c.preview({"Vertical_Trim, 10 degrees nose up",
               100,
               270,
               {{.id = elevator::kFace.id, .at = {0, 0}},
                {.id = elevator::wheel(2).id, .at = {elevator::kWheelAt.x, elevator::kWheelAt.y}},
                {.id = elevator::kPointer.id, .at = {elevator::kPointerRest.x, elevator::kPointerRest.y + 10 * kElevatorPerDegree}},
                {.id = elevator::kCover.id, .at = {0, 0}}}});
}

} // namespace art
