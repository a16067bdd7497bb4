// "Vertical_Trim": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace vertical_trim_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kFace{1450, 100, 270, 8};   // NOSE DOWN at the top, NOSE UP below
inline constexpr Bitmap kCover{1460, 100, 270, 8};  // the face overlay, clear over its windows
inline constexpr Bitmap kPointer{1470, 15, 3, 8};   // points right at the marks
inline constexpr Bitmap kWheel{1481, 35, 230, 8};   // the first of the wheel's pictures
inline constexpr int kWheelPictures = 6;            // 1481 to 1486
// Picture k (0 to 5) of the wheel.
constexpr Bitmap wheel(int k) { return {kWheel.id + k, kWheel.width, kWheel.height, kWheel.bits}; }

inline constexpr Point kPointerRest{64, 106};  // the pointer's place at zero trim
inline constexpr Point kWheelAt{14, 14};       // the wheel's place
// The wheel's mouse box, its upper half NOSE DOWN and its lower half NOSE UP.
inline constexpr Box kWheelBox{kWheelAt.x, kWheelAt.y, 25, kWheel.height};
inline constexpr double kPointerMiddle = kPointerRest.y + kPointer.height / 2.0;  // the row of the zero mark
inline constexpr Point kZeroMark{82, 107};

inline constexpr Check kChecks[] = {
    {kFace.id, kZeroMark, "white", "elevator zero mark"},
    {kPointer.id, {5, 1}, "orange", "elevator pointer"},
    {kCover.id, {71, 107}, "clear", "elevator pointer at rest"},
    {kCover.id, {71, 77}, "clear", "elevator pointer at -20"},
    {kCover.id, {71, 138}, "clear", "elevator pointer at +20"},
    {kCover.id, {26, 129}, "clear", "elevator wheel window"},
    {kCover.id, {50, 20}, "seen", "elevator cover"},
};

} // namespace vertical_trim_geometry
