// "Flaps": the geometry that its records, its artwork and the artwork checks
// share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace flaps_geometry {

using geometry::Bitmap;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kFace{1070, 52, 75, 8};   // UP to FULL from top to bottom
inline constexpr Bitmap kHandle{1080, 24, 9, 8};  // the handle
inline constexpr Bitmap kArrow{1090, 8, 14, 8};   // the arrow pointer

inline constexpr Point kHandleAt{17, 14};  // the handle at UP
inline constexpr Point kArrowAt{43, 12};   // the arrow at UP
inline constexpr int kTravel = 50;         // both slide this far down at FULL (variable 16384)

// The detent marks UP, 10, 20 and FULL lie level with the handle's middle, a
// third of the travel apart; the slot runs under the handle's middle.
inline constexpr Check kChecks[] = {
    {kFace.id, {40, 18}, "mark", "UP mark"},
    {kFace.id, {40, 35}, "mark", "10 mark"},
    {kFace.id, {40, 51}, "mark", "20 mark"},
    {kFace.id, {40, 68}, "mark", "FULL mark"},
    {kFace.id, {kHandleAt.x + kHandle.width / 2, kHandleAt.y + kHandle.height / 2}, "dark", "slot at UP"},
    {kFace.id, {kHandleAt.x + kHandle.width / 2, kHandleAt.y + kHandle.height / 2 + kTravel}, "dark", "slot at FULL"},
    {kHandle.id, {12, 4}, "seen", "handle"},
    {kHandle.id, {kHandle.width - 1, 0}, "clear", "handle corner"},
    {kArrow.id, {1, 6}, "orange", "arrow tip"},
    {kArrow.id, {0, 0}, "clear", "arrow corner"},
};

} // namespace flaps_geometry
