// "Whiskey Compass": the geometry that its records, its artwork and the
// artwork checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace whiskey_compass_geometry {

using geometry::Bitmap;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kHousing{1230, 77, 44, 8};    // grey housing
inline constexpr Bitmap kCard{1240, 492, 40, 8};      // card strip, labels descending left to right
inline constexpr Bitmap kCardMask{1241, 77, 44, 8};   // the window, with the lubber line
inline constexpr Bitmap kBitmaps[] = {kHousing, kCard, kCardMask};

inline constexpr Point kHousingAt{0, 0};  // the housing, and the strip's window over it

inline constexpr Check kChecks[] = {
    {kHousing.id, {38, 0}, "seen", "housing rim"},
    {kHousing.id, {1, 22}, "seen", "housing rim"},
};

} // namespace whiskey_compass_geometry
