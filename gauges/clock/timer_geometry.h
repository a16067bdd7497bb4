// "Timer": the geometry that its records, its artwork and the artwork checks
// share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace timer_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kFace{1330, 98, 98, 8};  // CHRONOMETER face with the light window and buttons

// The two lines' boxes, in the window.
inline constexpr Box kUpperLine{8, 29, 75, 12};
inline constexpr Box kLowerLine{8, 42, 75, 12};

// The upper line's mouse boxes: each half of the hour and minute digits, and
// the seconds.
inline constexpr Box kHoursLeft{8, 29, 8, 12};
inline constexpr Box kHoursRight{16, 29, 8, 12};
inline constexpr Box kMinutesLeft{33, 29, 8, 12};
inline constexpr Box kMinutesRight{41, 29, 8, 12};
inline constexpr Box kSeconds{58, 29, 16, 12};

// The push buttons' mouse boxes, each over its button.
inline constexpr Box kReset{26, 71, 9, 9};      // RST, below TIMER
inline constexpr Box kMode{45, 80, 9, 9};       // MODE, below its label
inline constexpr Box kStartStop{64, 71, 9, 9};  // ST/SP, below CLOCK

// The middle pixel of a box.
constexpr Point middle(Box b) { return {b.x + b.width / 2, b.y + b.height / 2}; }
// The box's first and last pixels.
constexpr Point first(Box b) { return {b.x, b.y}; }
constexpr Point last(Box b) { return {b.x + b.width - 1, b.y + b.height - 1}; }

inline constexpr Check kChecks[] = {
    {kFace.id, first(kUpperLine), "light", "upper line"},
    {kFace.id, last(kUpperLine), "light", "upper line"},
    {kFace.id, first(kLowerLine), "light", "lower line"},
    {kFace.id, last(kLowerLine), "light", "lower line"},
    {kFace.id, middle(kReset), "light", "RST button"},
    {kFace.id, middle(kMode), "light", "MODE button"},
    {kFace.id, middle(kStartStop), "light", "ST/SP button"},
    {kFace.id, {10, 60}, "dark", "face"},
};

} // namespace timer_geometry
