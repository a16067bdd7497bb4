// "Attitude Indicator": the geometry that its records, its artwork and the
// artwork checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace attitude_indicator_geometry {

using geometry::Bitmap;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kCase{410, 186, 177, 8};        // case with the round window
inline constexpr Bitmap kBall{420, 186, 177, 8};        // horizon ball with bank scale
inline constexpr Bitmap kBallMask{421, 165, 123, 8};    // the round window
inline constexpr Bitmap kLadder{430, 134, 134, 8};      // pitch ladder
inline constexpr Bitmap kLadderMask{431, 129, 97, 8};   // with the miniature aircraft
inline constexpr Bitmap kBars{440, 186, 177, 8};        // yellow inverted V
inline constexpr Bitmap kBarsMask{441, 165, 123, 8};    // the round window again
inline constexpr Bitmap kIndex{450, 16, 32, 8};         // fixed bank index
inline constexpr Bitmap kBitmaps[] = {kCase, kBall, kBallMask, kLadder, kLadderMask, kBars, kBarsMask, kIndex};

inline constexpr Point kCentre{93, 94};     // the instrument centre: every sprite's pivot
inline constexpr Point kBallAt{11, 12};     // where ball and bars (and masks 421, 441) stand
inline constexpr Point kLadderAt{30, 35};   // where the ladder (and mask 431) stands
inline constexpr Point kIndexAt{86, 24};    // the bank index

inline constexpr Check kChecks[] = {
    {kCase.id, {93, 60}, "seen", "window"},
    {kCase.id, {93, 150}, "seen", "skirt"},
    {kLadderMask.id, {kCentre.x - kLadderAt.x, kCentre.y - kLadderAt.y}, "orange", "miniature aircraft at the centre"},
};

} // namespace attitude_indicator_geometry
