// "Timer" (1330): the chronometer's face. A light window holds the host's
// two near-black lines, in kUpperLine and kLowerLine (timer_geometry.h); the
// three push buttons lie under their 9 x 9 mouse boxes: RST below TIMER,
// MODE below its label, ST/SP below CLOCK.
#include "gauges/clock/timer_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = timer_geometry;  // the bitmap and boxes, shared with the records

void face(cairo_t* cr) {
    case_plate(cr, 0, 0, 98, 98, 6);
    // A square bezel, to leave the buttons' legends room in the corners.
    rounded_rect(cr, 2.5, 2.5, 93, 93, 10);
    fill_linear(cr, {2.5, 2.5}, {95.5, 95.5}, {{0, rgb(150, 150, 156)}, {0.5, rgb(70, 70, 76)}, {1, rgb(28, 28, 32)}});
    rounded_rect(cr, 6, 6, 86, 86, 7);
    set(cr, ink::face);
    cairo_fill(cr);
    label(cr, "CHRONOMETER", {49, 17}, Font::CondensedBold, 7, ink::white);
    display_window(cr, 6, 27, 79, 29, rgb(178, 186, 160));
    struct Button {
        Point centre;
        const char* above;
        const char* below;
    };
    for (const Button& b : {Button{pixel(geo::middle(geo::kReset)), "TIMER", "RST"},
                            Button{pixel(geo::middle(geo::kStartStop)), "CLOCK", "ST/SP"},
                            Button{pixel(geo::middle(geo::kMode)), "MODE", nullptr}}) {
        push_button(cr, b.centre, 4.5);
        label(cr, b.above, {b.centre.x, b.centre.y - 8.5}, Font::CondensedBold, 5.5, ink::white);
        if (b.below != nullptr) label(cr, b.below, {b.centre.x, b.centre.y + 8.5}, Font::CondensedBold, 5.5, ink::grey);
    }
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_timer(Catalogue& c) {
    c.add(geo::kFace, "timer_face", Keying::Opaque, kFace, face);
    c.checks(geo::kChecks);
}

} // namespace art
