// "Turn Coordinator": the geometry that its records, its artwork and the
// artwork checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace turn_coordinator_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Mark;
using geometry::Point;

inline constexpr Bitmap kFace{1170, 158, 158, 8};      // tube, flag window with the flag in view
inline constexpr Bitmap kAircraft{1180, 25, 94, 8};    // wings vertical, fin to the right
inline constexpr Bitmap kBall{1190, 16, 20, 8};        // the inclinometer ball
inline constexpr Bitmap kLines{1200, 158, 158, 8};     // the tube's centre lines, black elsewhere
inline constexpr Bitmap kFlag{1210, 15, 17, 8};        // the flag window with the flag out of view
inline constexpr Bitmap kBezel{1220, 158, 158, 8};     // black inside the glass
inline constexpr Bitmap kBitmaps[] = {kFace, kAircraft, kBall, kLines, kFlag, kBezel};

inline constexpr Point kPivot{79, 76};          // the aircraft's place
inline constexpr Point kAircraftPivot{8, 47};   // in the aircraft bitmap
inline constexpr Point kBallAt{71, 100};        // the ball's top left at rest
inline constexpr Point kBallMiddle{8, 10};      // in the ball bitmap
inline constexpr Point kFlagAt{107, 78};        // the flag window, in register with the face's
inline constexpr Box kUpperRows{0, 0, 158, 109};  // help areas: the upper rows ...
inline constexpr Box kBand{0, 49, 158, 49};       // ... and the band across the middle

// The aircraft table's points, in the table's unit: banked 45 degrees either way.
inline constexpr Mark kLeft{-4.5, {46, 43}};
inline constexpr Mark kRight{4.5, {112, 43}};

inline constexpr Point kBallCentre{kBallAt.x + kBallMiddle.x, kBallAt.y + kBallMiddle.y};  // at rest

inline constexpr Check kChecks[] = {
    {kFace.id, {kPivot.x + 60, kPivot.y}, "mark", "level mark right"},
    {kFace.id, {kPivot.x - 60, kPivot.y}, "mark", "level mark left"},
    {kFace.id, {kPivot.x + 42, kPivot.y + 42}, "mark", "R mark"},
    {kFace.id, {kPivot.x - 42, kPivot.y + 42}, "mark", "L mark"},
    {kFace.id, kBallCentre, "white", "tube under the ball at rest"},
    {kFace.id, {kBallCentre.x - 30, kBallCentre.y - 3}, "white", "tube at the left end"},
    {kFace.id, {kBallCentre.x + 30, kBallCentre.y - 3}, "white", "tube at the right end"},
    {kAircraft.id, kAircraftPivot, "seen", "symbol pivot"},
    {kAircraft.id, {23, 47}, "white", "fin"},
    {kAircraft.id, {8, 1}, "seen", "wing tip"},
    {kAircraft.id, {8, 92}, "seen", "wing tip"},
    {kAircraft.id, {20, 10}, "clear", "beside the wing"},
    {kBall.id, kBallMiddle, "seen", "ball"},
    {kBall.id, {0, 0}, "clear", "ball corner"},
    {kLines.id, kBallCentre, "clear", "the ball shows between the lines"},
    {kLines.id, {kBallCentre.x - 10, kBallCentre.y}, "dark", "left line"},
    {kLines.id, {kBallCentre.x + 9, kBallCentre.y}, "dark", "right line"},
    {kLines.id, {kBallCentre.x, 40}, "clear", "nothing above the tube"},
    {kFlag.id, {7, 8}, "dark", "flag out of view"},
    {kBezel.id, kPivot, "clear", "glass"},
    {kBezel.id, {12, 146}, "seen", "screw"},
};

} // namespace turn_coordinator_geometry
