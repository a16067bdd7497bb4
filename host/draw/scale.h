// A gauge's picture scaled into its box on a panel, by pixman directly: every
// pixel of the box is computed from the picture alone, so a part of the box
// scaled again is, pixel for pixel, that part of the box scaled whole (cairo
// would place a picture cut by a clip a rounding apart). The filter is
// cairo's good one: where the picture is more than 4/3 of the box a side, each
// pixel of the box averages the picture's pixels it covers; elsewhere it
// interpolates between the nearest four.
#pragma once

#include "host/draw/render.h"

namespace panelhost {

// The rectangle `part` of `to` (ARGB32) from `from` (ARGB32 or RGB24)
// stretched over the whole of `to`; the rest of `to` is left as it is. The
// averaging filter is computed here as pixman computes it, sum for sum and
// rounding for rounding, without its set-up for every pixel; `by_pixman`
// has pixman compute it (the same pixels, several times slower).
void scale_picture(cairo_surface_t* to, cairo_surface_t* from, const PictureBox& part, bool by_pixman = false);

} // namespace panelhost
