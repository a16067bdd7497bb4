// "Fuel Selector": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace fuel_selector_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kPlacard{2100, 220, 90, 8};
// The handle's pictures, each the whole placard with the handle on it.
inline constexpr Bitmap kBoth{2110, 220, 90, 8};
inline constexpr Bitmap kLeft{2111, 220, 90, 8};
inline constexpr Bitmap kRight{2112, 220, 90, 8};

inline constexpr Point kHub{110, 56};  // the handle's turning point
// The mouse boxes, each over its position's label.
inline constexpr Box kLeftBox{0, 36, 60, 54};
inline constexpr Box kBothBox{60, 0, 110, 36};
inline constexpr Box kRightBox{170, 36, 60, 54};

inline constexpr Check kChecks[] = {
    {kBoth.id, {113, 41}, "red", "handle up to BOTH"},
    {kBoth.id, {95, 53}, "not red", "plate at LEFT"},
    {kLeft.id, {95, 53}, "red", "handle to LEFT"},
    {kLeft.id, {113, 41}, "not red", "plate at BOTH"},
    {kRight.id, {125, 59}, "red", "handle to RIGHT"},
    {kRight.id, {95, 53}, "not red", "plate at LEFT"},
};

} // namespace fuel_selector_geometry
