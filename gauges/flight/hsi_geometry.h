// "HSI": the geometry that its records, its artwork and the artwork checks
// share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace hsi_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kCase{210, 186, 177, 8};          // the bezel
inline constexpr Bitmap kCard{220, 134, 134, 8};          // the compass card
inline constexpr Bitmap kToFrom{230, 24, 13, 8};          // the triangle, pointing up
inline constexpr Bitmap kBug{240, 19, 15, 8};             // the heading bug
inline constexpr Bitmap kPointer{250, 98, 110, 8};        // the course pointer with the dots
inline constexpr Bitmap kBar{260, 99, 113, 8};            // the deviation bar
inline constexpr Bitmap kBarMask{261, 186, 177, 8};       // its window, lubber line and aircraft
inline constexpr Bitmap kGlideRight{270, 6, 11, 8};       // pointing left
inline constexpr Bitmap kGlideLeft{280, 6, 11, 8};        // pointing right
inline constexpr Bitmap kNavFlag{290, 37, 19, 8};
inline constexpr Bitmap kHeadingKnob{300, 30, 30, 8};
inline constexpr Bitmap kCourseKnob{310, 30, 30, 8};
inline constexpr Bitmap kHdgFlag{320, 37, 19, 24};

// Everything that turns, turns about the instrument centre: the needles'
// pivots are placed on it, and the bar's picture has its texture centre there.
inline constexpr Point kCentre{93, 90};
inline constexpr Point kCardPivot{67, 67};     // in the card bitmap
inline constexpr Point kToFromPivot{12, 21};   // in the triangle bitmap, below it
inline constexpr Point kBugPivot{10, 66};      // in the bug bitmap, far below it
inline constexpr Point kPointerPivot{50, 58};  // in the pointer bitmap, between the dots
inline constexpr Point kKnobPivot{15, 15};     // in either knob bitmap

// The glide-slope pointers at rest, their tips on the scales' centre bars.
inline constexpr Point kGlideLeftRest{17, 85};
inline constexpr Point kGlideRightRest{163, 85};
inline constexpr Point kNavFlagAt{47, 29};
inline constexpr Point kHdgFlagAt{102, 29};

// Pixels per unit: the deviation bar's travel (the outermost of five dots)
// and the glide-slope pointers' (the scales' marks at half and whole units).
inline constexpr double kDeviationTravel = 36;
inline constexpr double kGlideTravel = 34;

// The knobs' mouse boxes; each knob turns about its box's middle.
inline constexpr Box kHeadingKnobBox{150, 130, 30, 30};
inline constexpr Box kCourseKnobBox{6, 130, 30, 30};
inline constexpr Point kHeadingKnobAt{kHeadingKnobBox.x + kHeadingKnobBox.width / 2,
                                      kHeadingKnobBox.y + kHeadingKnobBox.height / 2};
inline constexpr Point kCourseKnobAt{kCourseKnobBox.x + kCourseKnobBox.width / 2,
                                     kCourseKnobBox.y + kCourseKnobBox.height / 2};

// Everything about the centre; the glide-slope scales' centre bars in its
// row, where the pointers' tips rest; the course pointer's dots 7.2 apart,
// the outermost 36 out.
inline constexpr Check kChecks[] = {
    {kCase.id, kCentre, "seen", "window"},
    {kCase.id, {kCentre.x, 15}, "white", "lubber mark"},
    {kCase.id, {11, kCentre.y}, "white", "left glide-slope centre bar"},
    {kCase.id, {174, kCentre.y}, "white", "right glide-slope centre bar"},
    {kCase.id, {12, 56}, "mark", "glide-slope mark one unit up"},
    {kCase.id, {173, 124}, "mark", "glide-slope mark one unit down"},
    {kCard.id, kCardPivot, "seen", "card pivot"},
    {kCard.id, {kCardPivot.x, 4}, "white", "north mark"},
    {kCard.id, {0, 0}, "clear", "card corner"},
    {kToFrom.id, {12, 8}, "white", "TO/FROM triangle"},
    {kToFrom.id, {0, 12}, "clear", "beside the triangle"},
    {kBug.id, {2, 3}, "orange", "heading bug"},
    {kBug.id, {17, 3}, "orange", "heading bug"},
    {kBug.id, {10, 14}, "clear", "below the bug"},
    {kPointer.id, {kPointerPivot.x, 2}, "yellow", "arrow head"},
    {kPointer.id, {kPointerPivot.x, 105}, "yellow", "tail"},
    {kPointer.id, kPointerPivot, "clear", "the bar's gap"},
    {kPointer.id, {43, kPointerPivot.y}, "white", "first dot"},
    {kPointer.id, {kPointerPivot.x + 36, kPointerPivot.y}, "white", "outermost dot right"},
    {kPointer.id, {kPointerPivot.x - 36, kPointerPivot.y}, "white", "outermost dot left"},
    {kBar.id, kCentre, "yellow", "bar through the texture centre"},
    {kBar.id, {kCentre.x, 70}, "yellow", "bar"},
    {kBar.id, {0, 0}, "clear", "beside the bar"},
    {kBarMask.id, kCentre, "orange", "miniature aircraft"},
    {kBarMask.id, {kCentre.x, 25}, "white", "lubber line"},
    {kBarMask.id, {kCentre.x, 60}, "window", "window"},
    {kGlideRight.id, {1, 5}, "yellow", "right pointer's tip"},
    {kGlideRight.id, {5, 0}, "clear", "pointer corner"},
    {kGlideLeft.id, {4, 5}, "yellow", "left pointer's tip"},
    {kGlideLeft.id, {0, 0}, "clear", "pointer corner"},
    {kNavFlag.id, {2, 9}, "red", "NAV flag"},
    {kHdgFlag.id, {2, 9}, "red", "HDG flag"},
    {kHeadingKnob.id, kKnobPivot, "orange", "heading bug symbol"},
    {kHeadingKnob.id, {0, 0}, "clear", "knob corner"},
    {kCourseKnob.id, {kKnobPivot.x, 8}, "yellow", "course arrow symbol"},
    {kCourseKnob.id, {0, 0}, "clear", "knob corner"},
};

} // namespace hsi_geometry
