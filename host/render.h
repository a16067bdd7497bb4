// Renders a gauge instance's drawing state to a PNG file, from the module's
// bitmaps (native bench only: drawing uses cairo).
//
// How the host composes elements, in draw order:
//  - the root is drawn opaque; in every later picture pure black (0, 0, 0) is
//    transparent;
//  - a needle turns about its pivot, placed on its position;
//  - a slider moves by (dx, dy); an icon shows image `bitmap + image`;
//  - a moving image shows through its mask (bitmap + 1) at the position: the
//    picture's first edge at place 0, its last edge at place 1;
//  - a sprite's picture lies at rest with its texture centre on the background
//    point of the same coordinates (the instrument's turning point: the
//    airspeed ring's (79, 79) is the dial's centre); it is scaled, moved by
//    (dx, dy) along its own axes and turned about that point, so the offset
//    turns with it; it shows through its mask, which stands at the element's
//    position;
//  - a mask lets its picture through where it is RGB (1, 1, 1); where a mask
//    has other colours than that and black, they are painted over the picture;
//  - a string's text is drawn centred in its box, in its text colour.
#pragma once

#include <string>

#include "host/bitmaps.h"
#include "host/host.h"

typedef struct _cairo cairo_t;

namespace panelhost {

struct RenderResult {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::string error;                  // when not ok
    std::vector<int> missing_bitmaps;   // drawn without these
};

// Draws the instance's last state onto `cr`, in the gauge's own pixels with
// its background's top left corner at the origin (`width`, `height`: the
// background's size). The panel compositor places and scales it; on a panel
// the background's pure black is transparent too (`opaque_root` false), as
// the simulator lets the panel show round a round instrument.
RenderResult draw_instance(const Instance& instance, BitmapCache& bitmaps, cairo_t* cr, bool opaque_root = true);

// `zoom` (1 to 8) enlarges the picture by whole pixels, for a closer look.
RenderResult render_png(const Instance& instance, BitmapCache& bitmaps, const std::string& path, int zoom = 1);

} // namespace panelhost
