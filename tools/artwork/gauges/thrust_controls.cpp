// "Thrust_Controls" (1100-1130): the quadrant face and the throttle,
// propeller and mixture knobs, seen from the pilot's seat.
//
// Each knob is a slider that rests at y = 63 (idle, low RPM, lean: mostly
// below the face's lower edge) and stands 50 pixels higher at full travel;
// its round head lies in the top of its bitmap, over a stub of its shaft, so
// that it reads as a knob at every height. The face's three slots lie under
// the middles of the three 54 x 80 mouse columns at x = 8, 75 and 140.
#include <numbers>
#include <string>

#include "gauges/engine/thrust_controls_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = thrust_controls_geometry;  // bitmaps and boxes, shared with the records

struct Lever {
    const char* name;
    double column;  // left edge of the mouse column
    Colour legend;
};
constexpr Colour kPropBlue = rgb(70, 130, 230);
constexpr Lever kLevers[] = {{"THROTTLE", geo::kThrottleColumn.x, ink::white},
                             {"PROP", geo::kPropellerColumn.x, kPropBlue},
                             {"MIXTURE", geo::kMixtureColumn.x, ink::red}};
constexpr double kColumn = geo::kThrottleColumn.width, kHeadRow = 26;

void face(cairo_t* cr) {
    case_plate(cr, 0, 0, 201, 82, 5);
    for (const Lever& l : kLevers) {
        const double x = l.column + kColumn / 2;
        slot(cr, x - 4, 20, 8, 70);
        label(cr, l.name, {x, 7.5}, Font::CondensedBold, 7, l.legend);
        // Travel marks beside the slot: full at the top, then quarters.
        for (int k = 0; k <= 4; ++k) {
            const double y = 13 + kHeadRow + 12.5 * k;
            cairo_rectangle(cr, x + 8, y - 0.6, k % 2 == 0 ? 6 : 4, 1.2);
            cairo_rectangle(cr, x - 8 - (k % 2 == 0 ? 6 : 4), y - 0.6, k % 2 == 0 ? 6 : 4, 1.2);
            set(cr, ink::grey);
            cairo_fill(cr);
        }
    }
    for (double x : {67.5, 134.5}) {
        cairo_rectangle(cr, x - 0.5, 14, 1, 68);
        set(cr, rgb(22, 22, 25));
        cairo_fill(cr);
    }
}

// The shaft out of the slot and the head, of `radius`, about (cx, kHeadRow).
void shaft(cairo_t* cr, double cx, double height) {
    cairo_rectangle(cr, cx - 3, kHeadRow, 6, height - kHeadRow);
    fill_linear(cr, {cx - 3, 0}, {cx + 3, 0}, {{0, rgb(86, 86, 92)}, {0.45, rgb(222, 222, 228)}, {1, rgb(74, 74, 80)}});
}

void head_shadow(cairo_t* cr, double cx, double radius) {
    disc(cr, {cx + 1, kHeadRow + 2}, radius + 0.5, rgb(8, 8, 10, 0.7));
}

// Throttle: a plain black knob, glossy.
void throttle(cairo_t* cr) {
    const double cx = 27.5, r = 24;
    shaft(cr, cx, 57);
    head_shadow(cr, cx, r);
    const Point c{cx, kHeadRow};
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * std::numbers::pi);
    fill_radial(cr, {c.x - 8, c.y - 9}, 2, c, r, {{0, rgb(110, 110, 116)}, {0.5, rgb(40, 40, 44)}, {1, rgb(14, 14, 16)}});
    ring(cr, c, r - 1.2, r, rgb(90, 90, 96));
    label(cr, "T", c, Font::SansBold, 13, rgb(200, 200, 204));
}

// Propeller and mixture: knurled rims in the lever's colour, a domed centre.
void knurled(cairo_t* cr, double w, double h, Colour light, Colour deep, const char* letter) {
    const double cx = w / 2, r = 24;
    shaft(cr, cx, h);
    head_shadow(cr, cx, r);
    const Point c{cx, kHeadRow};
    for (int i = 0; i < 30; ++i) {
        cairo_move_to(cr, c.x, c.y);
        cairo_arc(cr, c.x, c.y, r, 2 * std::numbers::pi * i / 30, 2 * std::numbers::pi * (i + 0.5) / 30);
        cairo_close_path(cr);
        set(cr, light);
        cairo_fill(cr);
        cairo_move_to(cr, c.x, c.y);
        cairo_arc(cr, c.x, c.y, r, 2 * std::numbers::pi * (i + 0.5) / 30, 2 * std::numbers::pi * (i + 1) / 30);
        cairo_close_path(cr);
        set(cr, deep);
        cairo_fill(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r * 0.78, 0, 2 * std::numbers::pi);
    fill_radial(cr, {c.x - 6, c.y - 7}, 1.5, c, r * 0.78, {{0, light}, {1, deep}});
    label(cr, letter, c, Font::SansBold, 12, rgb(240, 240, 236));
}

constexpr Rgb kPlate{40, 40, 44};

} // namespace

void add_thrust_controls(Catalogue& c) {
    c.add(geo::kQuadrant, "thrust_controls_face", Keying::Opaque, kPlate, face);
    c.add(geo::kMixture, "mixture_knob", Keying::Keyed, kPlate, [](cairo_t* cr) {
        knurled(cr, geo::kMixture.width, geo::kMixture.height, rgb(232, 56, 44), rgb(120, 20, 16), "M");
    });
    c.add(geo::kPropeller, "propeller_knob", Keying::Keyed, kPlate, [](cairo_t* cr) {
        knurled(cr, geo::kPropeller.width, geo::kPropeller.height, rgb(90, 150, 240), rgb(24, 50, 120), "P");
    });
    c.add(geo::kThrottle, "throttle_knob", Keying::Keyed, kPlate, throttle);
    c.checks(geo::kChecks);

    c.preview({"Thrust_Controls: throttle full, propeller half, mixture idle",
               201,
               82,
               {{.id = geo::kQuadrant.id, .at = {0, 0}},
                {.id = geo::kThrottle.id, .at = {geo::kThrottleColumn.x, geo::kKnobRest - geo::kTravel}},
                {.id = geo::kPropeller.id, .at = {geo::kPropellerColumn.x, geo::kKnobRest - geo::kTravel / 2}},
                {.id = geo::kMixture.id, .at = {geo::kMixtureColumn.x, geo::kKnobRest}}}});
}

} // namespace art
