// "Fuel_Quantity": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace fuel_quantity_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Mark;
using geometry::Point;

inline constexpr Bitmap kScales{2010, 232, 59, 8};  // both scales
inline constexpr Bitmap kNeedle{2020, 31, 6, 8};    // the needle's tip, pointing right
inline constexpr Bitmap kLabels{2030, 232, 59, 8};  // labels and hoods over the needles

// The needles turn about points below the gauge; the pivot lies left of the
// needle bitmap, so that its tip is drawn 44 to 75 pixels out.
inline constexpr Point kLeftPivot{57, 92};
inline constexpr Point kRightPivot{178, 92};
inline constexpr Point kNeedlePivot{-44, 3};  // in the needle bitmap
inline constexpr Box kRightBox{116, 0, 116, 59};  // the right gauge's help box

// The tables' points: E (0) and F (50) on each scale's row.
inline constexpr Mark kLeftEmpty{0, {17, 36}};
inline constexpr Mark kLeftFull{50, {83, 36}};
inline constexpr Mark kRightEmpty{0, {139, 36}};
inline constexpr Mark kRightFull{50, {204, 36}};

inline constexpr Check kChecks[] = {
    {kScales.id, kLeftEmpty.at, "mark", "left E"},
    {kScales.id, kLeftFull.at, "mark", "left F"},
    {kScales.id, kRightEmpty.at, "mark", "right E"},
    {kScales.id, kRightFull.at, "mark", "right F"},
    {kNeedle.id, {0, 3}, "seen", "needle at 44 pixels out"},
    {kNeedle.id, {26, 3}, "seen", "needle tip"},
    {kNeedle.id, {15, 0}, "clear", "beside the needle"},
    {kLabels.id, kLeftEmpty.at, "clear", "over left E"},
    {kLabels.id, kLeftFull.at, "clear", "over left F"},
    {kLabels.id, kRightEmpty.at, "clear", "over right E"},
    {kLabels.id, kRightFull.at, "clear", "over right F"},
    {kLabels.id, {57, 50}, "seen", "hood over the left needle's root"},
};

} // namespace fuel_quantity_geometry
