// "Landing_Gear" (1370-1400): the gear panel with both lights dark, the lit
// amber and green lights, and the lever up and down.
//
// The lit lights are icons of 28 x 28 at (5, 37) and (5, 73), each drawn
// over the dark light of the panel at the same place, so the lit picture
// covers it exactly. The lever's two pictures share the frame of the icon at
// (34, 25), 33 x 110, which is also the lever's mouse box; the slot that the
// lever runs in is the panel's.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "gauges/engine/landing_gear_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = landing_gear_geometry;  // bitmaps and boxes, shared with the records

constexpr Point kAmber{geo::kUnsafeCentre.x, geo::kUnsafeCentre.y};  // centres of the lights' boxes
constexpr Point kGreen{geo::kLockedCentre.x, geo::kLockedCentre.y};
constexpr double kLight = 13;
constexpr double kLeverX = geo::kLever.x, kLeverY = geo::kLever.y;
// In the lever's frame, on the frame's middle line.
constexpr Point kKnobUp{geo::kLever.width / 2.0, geo::kKnobUp.y}, kKnobDown{geo::kLever.width / 2.0, geo::kKnobDown.y};
constexpr double kKnob = 14;

constexpr Colour kAmberDark = rgb(98, 64, 16), kAmberDeep = rgb(44, 28, 8);
constexpr Colour kAmberLit = rgb(255, 236, 150), kAmberEdge = rgb(246, 150, 20);
constexpr Colour kGreenDark = rgb(24, 74, 34), kGreenDeep = rgb(10, 34, 14);
constexpr Colour kGreenLit = rgb(200, 255, 190), kGreenEdge = rgb(30, 190, 60);

void panel(cairo_t* cr) {
    case_plate(cr, 0, 0, 108, 135, 6);
    for (Point p : {Point{7, 7}, Point{101, 7}, Point{7, 128}, Point{101, 128}}) screw(cr, p, 3, 30 + p.x);
    label(cr, "GEAR", {19, 23}, Font::CondensedBold, 6.5, ink::white);
    label(cr, "UNSAFE", {19, 31}, Font::CondensedBold, 6.5, ink::amber);
    label(cr, "GEAR", {19, 107}, Font::CondensedBold, 6.5, ink::white);
    label(cr, "LOCKED", {19, 115}, Font::CondensedBold, 6.5, ink::green);
    warning_light(cr, kAmber, kLight, kAmberDark, kAmberDeep);
    warning_light(cr, kGreen, kLight, kGreenDark, kGreenDeep);
    // The lever's slot, from the up to the down place of its knob.
    slot(cr, kLeverX + kKnobUp.x - 3.5, kLeverY + kKnobUp.y, 7, kKnobDown.y - kKnobUp.y);
    // Level with the knob's two places, the lower pair lifted clear of the screw.
    for (auto [y, word] : {std::pair{kLeverY + kKnobUp.y, "UP"}, std::pair{kLeverY + kKnobDown.y - 8, "DOWN"}}) {
        label(cr, "GEAR", {87.5, y - 6}, Font::CondensedBold, 7, ink::grey);
        label(cr, word, {87.5, y + 4}, Font::CondensedBold, 9, ink::white);
    }
    polygon(cr, {{87.5, kLeverY + 34}, {84.5, kLeverY + 40}, {90.5, kLeverY + 40}}, ink::grey);
    polygon(cr, {{87.5, kLeverY + 76}, {84.5, kLeverY + 70}, {90.5, kLeverY + 70}}, ink::grey);
}

// The lever: a chrome stem out of the slot and the wheel-shaped knob, its
// tyre dark and its hub light.
void lever(cairo_t* cr, Point knob_at) {
    const double stem_to = knob_at.y < 55 ? knob_at.y + 22 : knob_at.y - 22;
    cairo_rectangle(cr, knob_at.x - 2.5, std::min(knob_at.y, stem_to), 5, std::abs(stem_to - knob_at.y));
    fill_linear(cr, {knob_at.x - 2.5, 0}, {knob_at.x + 2.5, 0},
                {{0, rgb(90, 90, 96)}, {0.45, rgb(226, 226, 232)}, {1, rgb(80, 80, 86)}});
    disc(cr, {knob_at.x + 1, knob_at.y + 1.5}, kKnob + 0.5, rgb(8, 8, 10, 0.7));
    cairo_new_sub_path(cr);
    cairo_arc(cr, knob_at.x, knob_at.y, kKnob, 0, 2 * std::numbers::pi);
    fill_radial(cr, {knob_at.x - 4, knob_at.y - 5}, 1, knob_at, kKnob, {{0, rgb(92, 92, 98)}, {1, rgb(20, 20, 22)}});
    for (int i = 0; i < 16; ++i)
        tick(cr, knob_at, i * 22.5, kKnob - 2.5, kKnob - 0.5, 1.2, rgb(70, 70, 76));
    cairo_new_sub_path(cr);
    cairo_arc(cr, knob_at.x, knob_at.y, kKnob * 0.55, 0, 2 * std::numbers::pi);
    fill_radial(cr, {knob_at.x - 2, knob_at.y - 2.5}, 0.5, knob_at, kKnob * 0.55,
                {{0, rgb(250, 250, 250)}, {1, rgb(168, 168, 174)}});
    disc(cr, knob_at, 2, rgb(110, 110, 116));
}

// A lit light, in the 28 x 28 box.
void lit(cairo_t* cr, Colour core, Colour edge) { warning_light(cr, {14, 14}, kLight, core, edge); }

constexpr Rgb kPlate{40, 40, 44};

} // namespace

void add_landing_gear(Catalogue& c) {
    c.add(geo::kPanel, "gear_panel", Keying::Opaque, kPlate, panel);
    c.add(geo::kLeverUp, "gear_lever_up", Keying::Keyed, kPlate, [](cairo_t* cr) { lever(cr, kKnobUp); });
    c.add(geo::kLeverDown, "gear_lever_down", Keying::Keyed, kPlate, [](cairo_t* cr) { lever(cr, kKnobDown); });
    c.add(geo::kLocked, "gear_locked_lit", Keying::Keyed, kPlate, [](cairo_t* cr) { lit(cr, kGreenLit, kGreenEdge); });
    c.add(geo::kUnsafe, "gear_unsafe_lit", Keying::Keyed, kPlate, [](cairo_t* cr) { lit(cr, kAmberLit, kAmberEdge); });
    c.checks(geo::kChecks);

    c.preview({"Landing_Gear in transit, lever down",
               108,
               135,
               {{.id = geo::kPanel.id, .at = {0, 0}},
                {.id = geo::kUnsafe.id, .at = {geo::kUnsafeLight.x, geo::kUnsafeLight.y}},
                {.id = geo::kLeverDown.id, .at = {kLeverX, kLeverY}}}});
    c.preview({"Landing_Gear down and locked, lever down",
               108,
               135,
               {{.id = geo::kPanel.id, .at = {0, 0}},
                {.id = geo::kLocked.id, .at = {geo::kLockedLight.x, geo::kLockedLight.y}},
                {.id = geo::kLeverDown.id, .at = {kLeverX, kLeverY}}}});
    c.preview({"Landing_Gear up, lever up",
               108,
               135,
               {{.id = geo::kPanel.id, .at = {0, 0}}, {.id = geo::kLeverUp.id, .at = {kLeverX, kLeverY}}}});
}

} // namespace art
