// "Altimeter": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace altimeter_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Mark;
using geometry::Point;

inline constexpr Bitmap kDial{1250, 158, 158, 8};       // 0 to 9, with the window's cut-out
inline constexpr Bitmap kStrip{1260, 22, 431, 8};       // 28.1 to 31.5 inHg downward
inline constexpr Bitmap kStripMask{1261, 20, 20, 8};    // the strip's window
inline constexpr Bitmap kHundreds{1270, 91, 11, 8};     // the 100-ft pointer
inline constexpr Bitmap kThousands{1280, 52, 17, 8};    // the 1,000-ft pointer
inline constexpr Bitmap kTens{1290, 69, 15, 8};         // the 10,000-ft pointer
inline constexpr Bitmap kBezel{1300, 158, 158, 8};      // black inside the glass
inline constexpr Bitmap kKnobBitmap{1310, 27, 27, 8};   // the setting knob
inline constexpr Bitmap kBitmaps[] = {kDial, kStrip, kStripMask, kHundreds, kThousands, kTens, kBezel, kKnobBitmap};

inline constexpr Point kCentre{79, 78};          // the three pointers' place
inline constexpr Point kHundredsPivot{29, 5};    // in the pointers' bitmaps
inline constexpr Point kThousandsPivot{5, 8};
inline constexpr Point kTensPivot{5, 7};
inline constexpr Point kWindow{112, 68};         // where the strip and its window stand
inline constexpr Box kKnob{8, 123, 27, 27};      // the setting knob's mouse box
inline constexpr Point kKnobPivot{13, 13};       // in the knob bitmap

// The pointers' table points: 0 straight above the centre, half a turn
// straight below it.
inline constexpr Point kTop{79, 28};
inline constexpr Point kBottom{79, 128};

inline constexpr Point kKnobCentre{kKnob.x + kKnob.width / 2, kKnob.y + kKnob.height / 2};  // its place

// The knob table's points, in millibars: right of the knob's centre, left of it.
inline constexpr Mark kKnobStandard{1013, {34, 136}};
inline constexpr Mark kKnobHigh{1070, {8, 136}};

inline constexpr Check kChecks[] = {
    {kDial.id, {kCentre.x, 14}, "mark", "0 mark straight above the pivot"},
    {kDial.id, {kCentre.x, 142}, "mark", "5 mark straight below the pivot"},
    {kHundreds.id, kHundredsPivot, "seen", "100-ft pointer pivot"},
    {kHundreds.id, {89, 5}, "white", "100-ft pointer tip"},
    {kHundreds.id, {60, 0}, "clear", "beside the 100-ft pointer"},
    {kThousands.id, kThousandsPivot, "seen", "1,000-ft pointer pivot"},
    {kThousands.id, {48, 8}, "white", "1,000-ft pointer tip"},
    {kTens.id, kTensPivot, "seen", "10,000-ft pointer pivot"},
    {kTens.id, {66, 7}, "white", "10,000-ft pointer triangle"},
    {kBezel.id, kCentre, "clear", "glass"},
    {kBezel.id, kWindow, "clear", "glass over the window"},
    {kBezel.id, {kKnob.x + 1, kKnob.y + 1}, "seen", "knob recess under the mouse box"},
    {kBezel.id, {kKnob.x + kKnob.width - 2, kKnob.y + kKnob.height - 2}, "seen", "knob recess"},
    {kKnobBitmap.id, kKnobPivot, "seen", "knob pivot"},
    {kKnobBitmap.id, {22, 13}, "white", "knob index toward 1013"},
    {kKnobBitmap.id, {0, 0}, "clear", "knob corner"},
};

} // namespace altimeter_geometry
