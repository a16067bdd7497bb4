// "Radio_Alt" (10-50) and "Radio_Alt_Switch" (190, 200).
//
// The dial turns about the pointer's pivot. Its scale is the needle table's:
// OFF straight up, 50 ft, then hundreds of feet to 500 and a compressed part
// to 2,500 ft, each major mark under its table point. The DH lamp fills the
// icons' box; the knob lies under the two mouse boxes at the lower left
// (gauges/radio_altimeter/radio_altimeter_geometry.h has the points).
#include "gauges/radio_altimeter/radio_alt_switch_geometry.h"
#include "gauges/radio_altimeter/radio_altimeter_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = radio_altimeter_geometry;  // bitmaps, points and boxes, shared with the records
namespace sw = radio_alt_switch_geometry;  // the switch's

constexpr Point kPivot = pixel(geo::kPivot);
constexpr double kGlass = 134;
constexpr double kMarkInner = 98, kMarkOuter = 122;
constexpr Point kLamp{geo::kLampCentre.x, geo::kLampCentre.y};  // centre of the icons' box
constexpr Point kKnob{geo::kKnobCentre.x, geo::kKnobCentre.y};  // centre of the mouse boxes
constexpr double kKnobRadius = 22;

const TableScale& feet() {
    static const TableScale scale(kPivot, {{geo::kOff.value, pixel(geo::kOff.at)},
                                           {geo::kFeet50.value, pixel(geo::kFeet50.at)},
                                           {geo::kFeet100.value, pixel(geo::kFeet100.at)},
                                           {geo::kFeet200.value, pixel(geo::kFeet200.at)},
                                           {geo::kFeet300.value, pixel(geo::kFeet300.at)},
                                           {geo::kFeet400.value, pixel(geo::kFeet400.at)},
                                           {geo::kFeet500.value, pixel(geo::kFeet500.at)},
                                           {geo::kFeet1000.value, pixel(geo::kFeet1000.at)},
                                           {geo::kFeet1500.value, pixel(geo::kFeet1500.at)},
                                           {geo::kFeet2000.value, pixel(geo::kFeet2000.at)},
                                           {geo::kFeet2500.value, pixel(geo::kFeet2500.at)},
                                           {geo::kPastEnd.value, pixel(geo::kPastEnd.at)}});
    return scale;
}

void lamp_glass(cairo_t* cr, Colour centre, Colour edge, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, kLamp.x, kLamp.y, radius, 0, 2 * 3.14159265358979);
    fill_radial(cr, {kLamp.x - 3, kLamp.y - 4}, 1, kLamp, radius, {{0, centre}, {1, edge}});
    // A glint on the lens.
    disc(cr, {kLamp.x - 5, kLamp.y - 5}, 2.6, rgb(255, 255, 250, 0.55));
}

void face(cairo_t* cr) {
    case_plate(cr, 0, 0, 302, 302, 14);
    disc(cr, kPivot, kGlass + 2, ink::face);

    for (int ft = 0; ft <= 2500; ft += ft < 500 ? 10 : 100) {
        const double a = feet().angle(ft);
        const bool major = ft == 0 || ft == 50 || (ft % 100 == 0 && (ft <= 500 || ft % 500 == 0));
        const bool medium = !major && (ft < 500 ? ft % 50 == 0 : ft % 500 == 0);
        if (major)
            tick(cr, kPivot, a, kMarkInner, kMarkOuter, ft == 0 ? 5 : 3.6, ink::white);
        else if (medium)
            tick(cr, kPivot, a, 108, kMarkOuter, 2.6, ink::white);
        else
            tick(cr, kPivot, a, 113, kMarkOuter, 1.6, ink::white);
    }
    // Beyond 2,500 ft the pointer has nowhere to go: a dark stop band.
    arc_band(cr, kPivot, 116, kMarkOuter, feet().angle(2500) + 2, feet().angle(2600) + 4, ink::grey);

    struct Number {
        int ft;
        const char* text;
        double size;
    };
    const Number numbers[] = {{50, "50'", 15}, {100, "1", 20},   {200, "2", 20},   {300, "3", 20},
                              {400, "4", 20},  {500, "5", 20},   {1000, "10", 20}, {1500, "15", 20},
                              {2000, "20", 20}, {2500, "25", 20}};
    for (const Number& n : numbers)
        label(cr, n.text, polar(kPivot, n.ft == 50 ? 88 : 82, feet().angle(n.ft)), Font::CondensedBold, n.size,
              ink::white);
    label(cr, "OFF", polar(kPivot, 77, 0), Font::CondensedBold, 12, ink::red);

    label(cr, "RADAR ALT", {kPivot.x, kPivot.y + 40}, Font::CondensedBold, 13, ink::white);
    label(cr, "X 100 FEET", {kPivot.x, kPivot.y + 57}, Font::Condensed, 11, ink::grey);

    // The DH lamp, unlit, and its legend.
    disc(cr, kLamp, 17, rgb(60, 60, 64));
    disc(cr, kLamp, 15.5, rgb(22, 22, 24));
    lamp_glass(cr, rgb(92, 80, 40), rgb(40, 34, 18), 14);
    label(cr, "DH", {kLamp.x, kLamp.y + 27}, Font::CondensedBold, 11, ink::white);

    knob(cr, kKnob, kKnobRadius, 24);
}

void pointer_picture(cairo_t* cr) {
    pointer(cr, pixel(geo::kNeedlePivot), {.tip = 104, .tail = 0, .blade_width = 7, .tip_width = 1.2, .tail_width = 0,
                               .hub_radius = 8.5});
}

// A bracket ']' opening toward the pivot, over the marks' outer ends.
void dh_index(cairo_t* cr) {
    const double y = 11.5, half = 8.5;
    cairo_move_to(cr, 131, y - half);
    cairo_line_to(cr, 131, y + half);
    cairo_line_to(cr, 117, y + half);
    cairo_line_to(cr, 117, y + half - 3.2);
    cairo_line_to(cr, 127.5, y + half - 3.2);
    cairo_line_to(cr, 127.5, y - half + 3.2);
    cairo_line_to(cr, 117, y - half + 3.2);
    cairo_line_to(cr, 117, y - half);
    cairo_close_path(cr);
    set(cr, ink::amber);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.8);
    set(cr, rgb(120, 60, 10));
    cairo_stroke(cr);
}

// Drawn in the face's coordinates, shifted to the icon's box at (100, 50).
void lamp_lit(cairo_t* cr, Colour core, Colour edge) {
    cairo_translate(cr, -(kLamp.x - 17), -(kLamp.y - 17));
    lamp_glass(cr, core, edge, 14.6);
}

void bezel(cairo_t* cr) {
    instrument_case(cr, {.width = 302, .height = 302, .corner = 14, .centre = kPivot, .glass = kGlass, .ring = 144,
                         .screws = {{20, 20}, {282, 20}, {282, 282}}, .screw_radius = 7,
                         .knob = kKnob, .knob_radius = kKnobRadius, .knob_ridges = 24});
    label(cr, "DH", {kKnob.x + 30, kKnob.y + 27}, Font::CondensedBold, 9, ink::grey);
}

// The toggle: a plate, a hex nut and the lever, up for on, down for off.
void switch_picture(cairo_t* cr, bool on) {
    rounded_rect(cr, 0.5, 0.5, 29, 35, 4);
    set(cr, rgb(40, 40, 44));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(86, 86, 92));
    cairo_stroke(cr);
    label(cr, "ON", {15, 4.5}, Font::CondensedBold, 6, on ? ink::white : ink::grey);
    label(cr, "OFF", {15, 31.5}, Font::CondensedBold, 6, on ? ink::grey : ink::white);
    const Point nut{15, 18};
    disc(cr, nut, 6.5, rgb(120, 120, 126));
    disc(cr, nut, 4.5, rgb(70, 70, 76));
    const double dir = on ? -1 : 1;
    // The bat: wider at its tip, seen slightly from above.
    cairo_move_to(cr, nut.x - 1.8, nut.y);
    cairo_line_to(cr, nut.x - 2.8, nut.y + dir * 6.5);
    cairo_line_to(cr, nut.x + 2.8, nut.y + dir * 6.5);
    cairo_line_to(cr, nut.x + 1.8, nut.y);
    cairo_close_path(cr);
    fill_linear(cr, {nut.x - 3, 0}, {nut.x + 3, 0},
                {{0, rgb(140, 140, 148)}, {0.4, rgb(242, 242, 245)}, {1, rgb(115, 115, 122)}});
    disc(cr, {nut.x, nut.y + dir * 7}, 3, rgb(226, 226, 230));
    disc(cr, {nut.x - 0.8, nut.y + dir * 7 - 0.8}, 1.1, rgb(255, 255, 255));
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_radio_altimeter(Catalogue& c) {
    c.add(geo::kFace, "radio_alt_face", Keying::Opaque, kFace, face);
    c.add(geo::kPointer, "radio_alt_pointer", Keying::Keyed, kFace, pointer_picture);
    c.add(geo::kDhIndex, "radio_alt_dh_index", Keying::Keyed, kFace, dh_index);
    c.add(geo::kLampYellow, "radio_alt_dh_lamp_yellow", Keying::Keyed, kFace,
          [](cairo_t* cr) { lamp_lit(cr, rgb(255, 246, 170), rgb(236, 180, 20)); });
    c.add(geo::kLampRed, "radio_alt_dh_lamp_red", Keying::Keyed, kFace,
          [](cairo_t* cr) { lamp_lit(cr, rgb(255, 170, 150), rgb(210, 30, 20)); });
    c.add(geo::kBezel, "radio_alt_bezel", Keying::Keyed, kFace, bezel);
    c.checks(geo::kChecks);
    c.add(sw::kOff, "radio_alt_switch_off", Keying::Opaque, kFace, [](cairo_t* cr) { switch_picture(cr, false); });
    c.add(sw::kOn, "radio_alt_switch_on", Keying::Opaque, kFace, [](cairo_t* cr) { switch_picture(cr, true); });

    c.preview({"Radio_Alt at 350 ft, DH 200 ft",
               302,
               302,
               {{.id = geo::kFace.id, .at = {0, 0}},
                {.id = geo::kPointer.id, .at = kPivot, .pivot = pixel(geo::kNeedlePivot), .degrees = feet().angle(350) - 90},
                {.id = geo::kDhIndex.id, .at = kPivot, .pivot = pixel(geo::kNeedlePivot), .degrees = feet().angle(200) - 90},
                {.id = geo::kLampYellow.id, .at = {geo::kLampAt.x, geo::kLampAt.y}},
                {.id = geo::kBezel.id, .at = {0, 0}}}});
}

} // namespace art
