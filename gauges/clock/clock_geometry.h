// "Clock": the geometry that its records, its artwork and the artwork checks
// share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace clock_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;

inline constexpr Bitmap kFace{1320, 88, 88, 8};  // bezel with the dark display window

// The readouts' boxes, in the window: the volts under the word VOLTS, the
// time below.
inline constexpr Box kVoltsBox{17, 23, 54, 13};
inline constexpr Box kTimeBox{11, 39, 66, 18};

// The time's mouse boxes: each half of the hour and minute digits, and the
// seconds.
inline constexpr Box kHoursLeft{11, 39, 8, 18};
inline constexpr Box kHoursRight{19, 39, 8, 18};
inline constexpr Box kMinutesLeft{36, 39, 8, 18};
inline constexpr Box kMinutesRight{44, 39, 8, 18};
inline constexpr Box kSeconds{61, 39, 16, 18};

inline constexpr Check kChecks[] = {
    {kFace.id, {kVoltsBox.x, kVoltsBox.y}, "dark", "volts box"},
    {kFace.id, {kVoltsBox.x + kVoltsBox.width - 1, kVoltsBox.y + kVoltsBox.height - 1}, "dark", "volts box"},
    {kFace.id, {kTimeBox.x, kTimeBox.y}, "dark", "time box"},
    {kFace.id, {kTimeBox.x + kTimeBox.width - 1, kTimeBox.y + kTimeBox.height - 1}, "dark", "time box"},
};

} // namespace clock_geometry
