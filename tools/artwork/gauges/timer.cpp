// "Timer" (1330): the chronometer's face. A light window holds the host's
// two near-black lines, the upper in (8, 29, 75, 12) and the lower in
// (8, 42, 75, 12); the three push buttons lie under their 9 x 9 mouse boxes:
// RST at (26, 71) below TIMER, MODE's at (45, 80) below its label, ST/SP at
// (64, 71) below CLOCK.
#include "../artwork.h"

namespace art {
namespace {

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
    for (const Button& b : {Button{{30.5, 75.5}, "TIMER", "RST"}, Button{{68.5, 75.5}, "CLOCK", "ST/SP"},
                            Button{{49.5, 84.5}, "MODE", nullptr}}) {
        push_button(cr, b.centre, 4.5);
        label(cr, b.above, {b.centre.x, b.centre.y - 8.5}, Font::CondensedBold, 5.5, ink::white);
        if (b.below != nullptr) label(cr, b.below, {b.centre.x, b.centre.y + 8.5}, Font::CondensedBold, 5.5, ink::grey);
    }
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_timer(Catalogue& c) {
    c.add({1330, "timer_face", 98, 98, Keying::Opaque, kFace, Depth::Indexed8, face});
}

} // namespace art
