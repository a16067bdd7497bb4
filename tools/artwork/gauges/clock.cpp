// "Clock" (1320): the face of the digital clock, a round bezel round a dark
// window in which the host writes two red readouts: the volts in the box
// kVoltsBox, under the word VOLTS, and the time in kTimeBox (clock_geometry.h).
// The SELECT and CTRL buttons below are painted only; nothing answers them.
#include "gauges/clock/clock_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

constexpr Point kCentre{44, 44};

void face(cairo_t* cr) {
    case_plate(cr, 0, 0, 88, 88, 6);
    round_bezel(cr, kCentre, 39, 43.5);
    disc(cr, kCentre, 39, ink::face);
    for (Point p : {Point{6, 6}, Point{82, 6}, Point{6, 82}, Point{82, 82}}) screw(cr, p, 2.6, 20 + p.x);
    label(cr, "VOLTS", {kCentre.x, 15}, Font::CondensedBold, 6, ink::grey);
    // One window round both readouts' boxes.
    display_window(cr, 9, 21, 70, 38, rgb(26, 10, 10));
    cairo_rectangle(cr, 13, 37.5, 62, 0.8);  // between the two readouts
    set(cr, rgb(60, 26, 24));
    cairo_fill(cr);
    for (auto [x, name] : {std::pair{31.0, "SELECT"}, std::pair{57.0, "CTRL"}}) {
        push_button(cr, {x, 67}, 4.5);
        label(cr, name, {x, 76.5}, Font::CondensedBold, 5.5, ink::white);
    }
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_clock(Catalogue& c) {
    c.add(clock_geometry::kFace, "clock_face", Keying::Opaque, kFace, face);
    c.checks(clock_geometry::kChecks);
}

} // namespace art
