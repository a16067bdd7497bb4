// "Airspeed": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace airspeed_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Mark;
using geometry::Point;

inline constexpr Bitmap kDial{1020, 158, 158, 8};      // the dial face
inline constexpr Bitmap kNeedle{1030, 70, 13, 8};      // pointing right
inline constexpr Bitmap kBezel{1040, 158, 158, 8};     // black inside the glass
inline constexpr Bitmap kRing{1050, 158, 158, 8};      // the true-airspeed ring
inline constexpr Bitmap kRingMask{1051, 158, 158, 8};  // its two windows
inline constexpr Bitmap kStrip{1060, 225, 17, 8};      // pressure altitude
inline constexpr Bitmap kStripMask{1061, 24, 15, 8};   // the strip's window
inline constexpr Bitmap kBitmaps[] = {kDial, kNeedle, kBezel, kRing, kRingMask, kStrip, kStripMask};

inline constexpr Point kCentre{79, 79};       // the needle's place and the ring's turning point
inline constexpr Point kNeedlePivot{7, 7};    // in the needle bitmap
inline constexpr Point kStripWindow{68, 30};  // where the strip and its window stand
inline constexpr Box kKnob{12, 121, 26, 26};  // the setting knob's mouse box

// The needle table's points: the dial's marks of these speeds lie under them.
inline constexpr Mark kZero{0, {79, 33}};  // straight above the pivot
inline constexpr Mark kKnots40{40, {106, 33}};
inline constexpr Mark kKnots100{100, {94, 132}};
inline constexpr Mark kKnots140{140, {32, 109}};
inline constexpr Mark kLimit{200, {43, 40}};  // the red never-exceed mark
inline constexpr Mark kScale[] = {kZero, kKnots40, kKnots100, kKnots140, kLimit};

inline constexpr Point kKnobCentre{kKnob.x + kKnob.width / 2, kKnob.y + kKnob.height / 2};

inline constexpr Check kChecks[] = {
    {kDial.id, kKnots40.at, "mark", "40 kt"},
    {kDial.id, kKnots100.at, "mark", "100 kt"},
    {kDial.id, kKnots140.at, "mark", "140 kt"},
    {kDial.id, kLimit.at, "red", "200 kt limit mark"},
    {kNeedle.id, kNeedlePivot, "seen", "needle pivot"},
    {kNeedle.id, {60, 7}, "seen", "needle blade"},
    {kNeedle.id, {40, 0}, "clear", "beside the needle"},
    {kBezel.id, kCentre, "clear", "glass"},
    {kBezel.id, kKnobCentre, "seen", "knob under the mouse box"},
    {kBezel.id, {kKnob.x + 2, kKnob.y + 2}, "seen", "knob under the mouse box"},
    {kBezel.id, {kKnob.x + kKnob.width - 2, kKnob.y + kKnob.height - 2}, "seen", "knob under the mouse box"},
    {kStripMask.id, {12, 7}, "window", "strip window"},
    {kStripMask.id, {0, 0}, "clear", "rounded corner"},
};

} // namespace airspeed_geometry
