// "Vertical_Speed": the geometry that its records, its artwork and the
// artwork checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace vertical_speed_geometry {

using geometry::Bitmap;
using geometry::Check;
using geometry::Mark;
using geometry::Point;

inline constexpr Bitmap kDial{340, 306, 309, 8};   // dial and case
inline constexpr Bitmap kNeedle{350, 138, 21, 8};  // pointing right
inline constexpr Bitmap kBezel{360, 306, 309, 8};  // black inside the glass

inline constexpr Point kPivot{154, 152};     // the needle's place
inline constexpr Point kNeedlePivot{35, 10};  // in the needle bitmap
inline constexpr Point kLug{22, 287};         // the mounting lug at the lower left

// The needle table's points, in feet per minute: the 30 UP and 30 DN marks.
inline constexpr Mark kUp{3000, {257, 125}};
inline constexpr Mark kDown{-3000, {257, 179}};
inline constexpr Point kZeroMark{48, 152};  // where the scale puts 0, straight left of the pivot

inline constexpr Check kChecks[] = {
    {kDial.id, kUp.at, "mark", "3,000 ft/min up"},
    {kDial.id, kDown.at, "mark", "3,000 ft/min down"},
    {kDial.id, kZeroMark, "mark", "0 ft/min"},
    {kNeedle.id, kNeedlePivot, "seen", "needle pivot"},
    {kNeedle.id, {130, 10}, "white", "needle tip"},
    {kNeedle.id, {4, 10}, "seen", "tail"},
    {kNeedle.id, {70, 0}, "clear", "beside the needle"},
    {kBezel.id, kPivot, "clear", "glass"},
    {kBezel.id, kUp.at, "clear", "glass over the scale's end"},
    {kBezel.id, kLug, "seen", "mounting lug"},
    {kBezel.id, {20, 20}, "seen", "screw"},
};

} // namespace vertical_speed_geometry
