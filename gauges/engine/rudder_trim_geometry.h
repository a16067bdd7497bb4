// "Rudder_Trim": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace rudder_trim_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kFace{1410, 250, 85, 8};    // NOSE LEFT / NOSE RIGHT
inline constexpr Bitmap kCover{1420, 250, 85, 8};   // the face overlay, clear over its windows
inline constexpr Bitmap kPointer{1430, 4, 15, 4};   // points up at the marks
inline constexpr Bitmap kWheel{1441, 200, 40, 8};   // the first of the wheel's pictures
inline constexpr int kWheelPictures = 6;            // 1441 to 1446
// Picture k (0 to 5) of the wheel.
constexpr Bitmap wheel(int k) { return {kWheel.id + k, kWheel.width, kWheel.height, kWheel.bits}; }

inline constexpr Point kPointerRest{120, 25};   // the pointer's place at zero trim
inline constexpr Box kWheelBox{30, 36, 200, 40};  // the wheel's place and mouse box; its halves send LEFT and RIGHT
inline constexpr double kPointerMiddle = kPointerRest.x + kPointer.width / 2.0;  // over the zero mark
inline constexpr Point kZeroMark{122, 20};

inline constexpr Check kChecks[] = {
    {kFace.id, kZeroMark, "white", "rudder zero mark"},
    {kPointer.id, {2, 8}, "orange", "rudder pointer"},
    {kCover.id, {122, 30}, "clear", "rudder pointer at rest"},
    {kCover.id, {30, 30}, "clear", "rudder pointer at -20"},
    {kCover.id, {214, 30}, "clear", "rudder pointer at +20"},
    {kCover.id, {130, 59}, "clear", "rudder wheel window"},
    {kCover.id, {5, 40}, "seen", "rudder cover"},
};

} // namespace rudder_trim_geometry
