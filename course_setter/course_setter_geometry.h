// ORVANTA.Dialcomp2.Setter: the geometry that its records, its artwork and
// the artwork checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace course_setter_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kFace{4000, 269, 269, 8};  // bezel, black window in the upper half
inline constexpr Bitmap kCard{5000, 220, 220, 8};  // compass rose, pivot at its centre
inline constexpr Bitmap kCrank{6000, 130, 93, 8};  // hub at the upper left, grip lower right
inline constexpr Bitmap kIndex{7000, 21, 18, 8};   // triangle pointing down

inline constexpr Point kCentre{131, 136};      // on the face: card and crank turn about it
inline constexpr Point kCardPivot{110, 110};   // in the card bitmap
inline constexpr Point kCardTip{110, 1};       // straight above the pivot, at the card's top edge
inline constexpr Point kCrankPivot{21, 23};    // in the crank bitmap, the hub
inline constexpr Point kCrankTip{124, 79};     // on the arm, at the outer side of the ball
inline constexpr Point kIndexAt{123, 5};       // over the top of the window

// The band across the face at the height of its centre, and its two parts
// (in the band's coordinates); the 40 pixels between them send nothing.
inline constexpr Box kBand{10, 100, 250, 80};
inline constexpr Box kBandLeft{0, 0, 100, 80};
inline constexpr Box kBandRight{140, 0, 100, 80};

// The window above the centre, the card's north up.
inline constexpr Check kChecks[] = {
    {kFace.id, {kCentre.x, 60}, "clear", "window above the centre"},
    {kFace.id, {kCentre.x, 200}, "seen", "face below the centre"},
    {kFace.id, {10, 10}, "seen", "case corner"},
    {kCard.id, kCardPivot, "seen", "card pivot"},
    {kCard.id, {0, 0}, "clear", "card corner"},
    {kCard.id, {kCardPivot.x, 33}, "orange", "N at the top"},
    {kCrank.id, kCrankPivot, "seen", "crank hub"},
    {kCrank.id, {kCrankTip.x - 6, kCrankTip.y - 3}, "seen", "crank grip at the tip point"},
    {kCrank.id, {129, 0}, "clear", "beside the crank"},
    {kIndex.id, {10, 2}, "seen", "index mark"},
    {kIndex.id, {1, 16}, "clear", "beside the index mark"},
};

} // namespace course_setter_geometry
