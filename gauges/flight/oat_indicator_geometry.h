// "OAT_Indicator": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace oat_indicator_geometry {

using geometry::Bitmap;
using geometry::Check;
using geometry::Mark;
using geometry::Point;

inline constexpr Bitmap kDial{1340, 250, 250, 8};   // C inside, F outside
inline constexpr Bitmap kNeedle{1350, 140, 30, 8};  // pointing right
inline constexpr Bitmap kBezel{1360, 250, 250, 8};  // black inside
inline constexpr Bitmap kBitmaps[] = {kDial, kNeedle, kBezel};

inline constexpr Point kPivot{125, 125};     // the needle's place, the dial's hub
inline constexpr Point kNeedlePivot{60, 15};  // in the needle bitmap

// The needle table's points, in degrees Celsius: the scale's end marks.
inline constexpr Mark kLowEnd{-57, {100, 199}};  // lower left
inline constexpr Mark kHighEnd{66, {133, 206}};  // lower right

inline constexpr Check kChecks[] = {
    {kDial.id, kLowEnd.at, "mark", "-57 C end"},
    {kDial.id, kHighEnd.at, "mark", "66 C end"},
    {kDial.id, {117, 50}, "mark", "0 C"},
    {kDial.id, kPivot, "mark", "light hub"},
    {kNeedle.id, kNeedlePivot, "clear", "the dial's hub shows in the ring"},
    {kNeedle.id, {kNeedlePivot.x + 10, kNeedlePivot.y}, "seen", "ring hub"},
    {kNeedle.id, {135, 15}, "white", "pointer tip"},
    {kNeedle.id, {12, 15}, "white", "tail"},
    {kNeedle.id, {100, 2}, "clear", "beside the needle"},
    {kBezel.id, kPivot, "clear", "glass"},
    {kBezel.id, kHighEnd.at, "clear", "glass over the scale's end"},
    {kBezel.id, {16, 16}, "seen", "screw"},
};

} // namespace oat_indicator_geometry
