// "Whiskey Compass" (1230-1241): housing, card strip, window mask with the
// lubber line painted into it.
//
// The strip (492 wide) slides behind the 77-pixel mask from heading 360
// (its left end in the window) to heading 0 (its right end): 415 pixels of
// travel. The lubber line stands in column 38, so heading h lies under it at
// strip x 38.5 + (360 - h) / 360 * 415: N at 38.5 and at 453.5, and the
// labels descend from left to right every 30 degrees in between, with one
// label beyond each N for the window's edges.
#include <cmath>
#include <string>

#include "gauges/flight/whiskey_compass_geometry.h"
#include "../artwork.h"

namespace art {
namespace {

namespace geo = whiskey_compass_geometry;  // bitmaps and points, shared with the records

constexpr double kStripWidth = geo::kCard.width, kStripHeight = geo::kCard.height;
constexpr double kWindowWidth = geo::kCardMask.width;
constexpr int kLubber = 38;                                // the lubber line's column
constexpr double kTravel = kStripWidth - kWindowWidth;     // 415

// Strip x under the lubber line for a heading (any number of degrees).
double strip_x(double heading) { return kLubber + 0.5 + (360 - heading) / 360 * kTravel; }

std::string card_label(int heading) {
    const int h = ((heading % 360) + 360) % 360;
    switch (h) {
    case 0: return "N";
    case 90: return "E";
    case 180: return "S";
    case 270: return "W";
    default: return std::to_string(h / 10);
    }
}

void housing(cairo_t* cr) {
    rounded_rect(cr, 0, 0, 77, 44, 6);
    fill_linear(cr, {0, 0}, {0, 44}, {{0, rgb(132, 132, 138)}, {1, rgb(84, 84, 90)}});
    rounded_rect(cr, 0.75, 0.75, 75.5, 42.5, 5.5);
    cairo_set_line_width(cr, 1.5);
    set(cr, rgb(214, 214, 218));
    cairo_stroke(cr);
    // Below the card, inside the window: the bowl's dark liquid.
    rounded_rect(cr, 2, 38, 73, 4, 1.5);
    set(cr, rgb(18, 18, 20));
    cairo_fill(cr);
}

void card(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, kStripWidth, kStripHeight);
    fill_linear(cr, {0, 0}, {0, kStripHeight}, {{0, rgb(44, 44, 48)}, {1, rgb(24, 24, 27)}});
    // Marks along the bottom: every 5 degrees, longer every 10 and 30.
    for (int h = 420; h >= -60; h -= 5) {
        const double x = strip_x(h);
        if (x < -2 || x > kStripWidth + 2) continue;
        const double len = h % 30 == 0 ? 11 : h % 10 == 0 ? 7 : 4;
        cairo_rectangle(cr, x - (h % 10 == 0 ? 0.8 : 0.5), kStripHeight - len, h % 10 == 0 ? 1.6 : 1, len);
        set(cr, ink::white);
        cairo_fill(cr);
    }
    for (int h = 390; h >= -30; h -= 30) {
        const bool cardinal = h % 90 == 0;
        label(cr, card_label(h), {strip_x(h), 15}, Font::CondensedBold, cardinal ? 17 : 14,
              cardinal ? ink::white : rgb(226, 226, 220));
    }
}

void window(cairo_t* cr) {
    rounded_rect(cr, 2, 2, 73, 40, 5);
    set(cr, ink::window_mask);
    cairo_fill(cr);
    cairo_rectangle(cr, kLubber, 2, 1, 38);  // rows 2 to 39
    set(cr, ink::white);
    cairo_fill(cr);
}

constexpr Rgb kFace{24, 24, 27};

} // namespace

void add_whiskey_compass(Catalogue& c) {
    c.add(geo::kHousing, "compass_housing", Keying::Opaque, kFace, housing);
    c.add(geo::kCard, "compass_card", Keying::Opaque, kFace, card);
    c.add(geo::kCardMask, "compass_card_mask", Keying::Mask, kFace, window);
    c.checks(geo::kChecks);

    const double heading = 75;  // the strip moves right by heading / 360 of its travel from its right end
    c.preview({"Whiskey Compass at 075",
               geo::kHousing.width,
               geo::kHousing.height,
               {{.id = geo::kHousing.id, .at = {geo::kHousingAt.x, geo::kHousingAt.y}},
                {.id = geo::kCard.id, .at = {geo::kHousingAt.x, geo::kHousingAt.y}, .mask = geo::kCardMask.id,
                 .offset = {-(360 - heading) / 360 * kTravel, 0}}}});
}

} // namespace art
