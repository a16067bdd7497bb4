// Pictures turned (and scaled a little) as cairo's default filter draws
// them: bilinear samples with pixman's weights (7 bits a direction, 16.16
// positions), the turned picture then composed OVER the target by cairo.
// Only the pixels of each row that the turned picture can reach are sampled,
// where cairo samples every pixel of the box round it, and a picture placed
// as it was the last time is composed again without sampling it again (a
// needle that did not move but lies under one that did).
//
// A picture's pixels depend on its placement alone, never on the clip (cairo
// places a picture a rounding apart when the clip changes the box it
// composes).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace panelhost {

// True when the two place a picture the same: every entry equal.
bool same_placement(const cairo_matrix_t& a, const cairo_matrix_t& b);

class TurnedPictures {
public:
    TurnedPictures();
    ~TurnedPictures();
    TurnedPictures(const TurnedPictures&) = delete;
    TurnedPictures& operator=(const TurnedPictures&) = delete;

    // Paints `picture` (an ARGB32 image surface that lives as long as this)
    // under `m`, the picture's coordinates to `cr`'s user space, OVER. False,
    // with nothing drawn, where cairo must draw it: an operator other than
    // OVER, a user space that is not a whole-pixel move of the device's, and
    // placements where cairo may filter otherwise (along the axes or across them,
    // scales to below three quarters with a box filter, matrices that are not
    // finite or invertible, turned pictures of more than 16 M pixels).
    bool paint(cairo_t* cr, cairo_surface_t* picture, const cairo_matrix_t& m);

    // True when paint() turns a w x h picture placed by `m` on a user space
    // that is the device's (with OVER): it does unless the placement is one
    // it leaves to cairo.
    static bool takes(const cairo_matrix_t& m, int w, int h);

    struct Turned;  // one picture's pixels with a border, its last placement

private:
    std::unordered_map<cairo_surface_t*, std::unique_ptr<Turned>> pictures_;
};

} // namespace panelhost
