// A gauge's picture scaled into its box on a panel, without cairo: every
// pixel of the box is computed from the picture alone, so a part of the box
// scaled again is, pixel for pixel, that part of the box scaled whole (cairo
// would place a picture cut by a clip a rounding apart). The filter is
// cairo's good one: where the picture is more than 4/3 of the box a side, each
// pixel of the box averages the picture's pixels it covers; elsewhere it
// interpolates between the nearest four (pixman's bilinear filter).
#pragma once

#include "host/draw/render.h"

namespace panelhost {

// The rectangle `part` of `to` (ARGB32) from `from` (ARGB32 or RGB24)
// stretched over the whole of `to`; the rest of `to` is left as it is. The
// averaging filter is computed here in two passes (across, then down) with
// pixman's weights, rounded once: within 1 per channel of pixman's own
// result; `by_pixman` has pixman compute it (several times slower).
void scale_picture(cairo_surface_t* to, cairo_surface_t* from, const PictureBox& part, bool by_pixman = false);

} // namespace panelhost
