// "Tachometer": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace tachometer_geometry {

using geometry::Bitmap;
using geometry::Check;
using geometry::Mark;
using geometry::Point;

inline constexpr Bitmap kDial{460, 143, 143, 8};         // the dial face, RPM x 100
inline constexpr Bitmap kNeedle{470, 66, 13, 8};         // pointing right
inline constexpr Bitmap kBezel{480, 143, 143, 8};        // black inside the glass
inline constexpr Bitmap kDigits{490, 8, 132, 8};         // white digits 0 to 9 and 0 again
inline constexpr Bitmap kDigitsMask{491, 8, 12, 8};      // one cell's window
inline constexpr Bitmap kTenths{1000, 8, 132, 8};        // dark digits on light, 0 to 9 and 0
inline constexpr Bitmap kTenthsMask{1001, 8, 12, 8};     // one cell's window
inline constexpr Bitmap kRunningMark{1010, 8, 132, 8};   // eleven hourglass marks
inline constexpr Bitmap kRunningMarkMask{1011, 8, 12, 8};  // one cell's window

inline constexpr Point kCentre{72, 72};      // the needle's place
inline constexpr Point kNeedlePivot{7, 7};   // in the needle bitmap
inline constexpr Point kFirstDrum{44, 95};   // where the thousands drum's window stands
inline constexpr int kDrumStep = 9;          // to the next drum on the right
inline constexpr int kDrums = 6;             // thousands, hundreds, tens, units, tenths, running mark
inline constexpr Point kLastDrum{kFirstDrum.x + kDrumStep * (kDrums - 1), kFirstDrum.y};  // the running mark

// The needle table's points, in revolutions per minute: the long marks.
inline constexpr Mark kRpm0{0, {30, 99}};
inline constexpr Mark kRpm500{500, {23, 77}};
inline constexpr Mark kRpm1000{1000, {18, 46}};
inline constexpr Mark kRpm1500{1500, {44, 25}};
inline constexpr Mark kRpm2000{2000, {86, 25}};
inline constexpr Mark kRpm2500{2500, {115, 43}};
inline constexpr Mark kRpm3000{3000, {119, 74}};
inline constexpr Mark kRpm3500{3500, {110, 109}};

inline constexpr Check kChecks[] = {
    {kDial.id, kRpm0.at, "mark", "0 RPM"},
    {kDial.id, kRpm500.at, "mark", "500 RPM"},
    {kDial.id, kRpm1000.at, "mark", "1000 RPM"},
    {kDial.id, kRpm1500.at, "mark", "1500 RPM"},
    {kDial.id, kRpm2000.at, "mark", "2000 RPM"},
    {kDial.id, kRpm2500.at, "mark", "2500 RPM"},
    {kDial.id, kRpm3000.at, "mark", "3000 RPM"},
    {kDial.id, kRpm3500.at, "mark", "3500 RPM"},
    {kNeedle.id, kNeedlePivot, "seen", "needle pivot"},
    {kNeedle.id, {60, 7}, "seen", "needle blade"},
    {kNeedle.id, {30, 0}, "clear", "beside the needle"},
    {kBezel.id, kCentre, "clear", "glass"},
    {kBezel.id, kFirstDrum, "clear", "glass over the left drum"},
    {kBezel.id, {kLastDrum.x + kRunningMarkMask.width - 1, kLastDrum.y + kRunningMarkMask.height - 1}, "clear",
     "glass over the running mark"},
    {kBezel.id, {10, 10}, "seen", "screw"},
};

} // namespace tachometer_geometry
