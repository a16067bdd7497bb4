// "Radio_Alt_Switch": the geometry that its records, its artwork and the
// artwork checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace radio_alt_switch_geometry {

using geometry::Bitmap;
using geometry::Box;

inline constexpr Bitmap kOff{190, 30, 36, 8};  // the switch off
inline constexpr Bitmap kOn{200, 30, 36, 8};   // the switch on, drawn over it

// The mouse box: the whole switch.
inline constexpr Box kSwitch{0, 0, kOff.width, kOff.height};

} // namespace radio_alt_switch_geometry
