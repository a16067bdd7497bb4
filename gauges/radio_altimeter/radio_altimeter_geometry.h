// "Radio_Alt": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace radio_altimeter_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Mark;
using geometry::Point;

inline constexpr Bitmap kFace{10, 302, 302, 8};       // dial face with the unlit DH lamp
inline constexpr Bitmap kPointer{20, 112, 25, 8};     // pointing right
inline constexpr Bitmap kDhIndex{30, 132, 21, 8};     // bracket at the right end
inline constexpr Bitmap kLampYellow{40, 34, 34, 8};   // the lamp's first image
inline constexpr Bitmap kLampRed{41, 34, 34, 8};      // its second
inline constexpr Bitmap kBezel{50, 302, 302, 8};      // black inside the glass

inline constexpr Point kPivot{151, 156};      // the pointer's and the DH index's place
inline constexpr Point kNeedlePivot{6, 11};   // in the pointer and the DH index bitmaps
inline constexpr Point kLampAt{100, 50};      // the lamp's icons
inline constexpr Point kLampCentre{kLampAt.x + kLampYellow.width / 2, kLampAt.y + kLampYellow.height / 2};

// The knob at the lower left, its two halves' mouse boxes side by side.
inline constexpr Box kKnobLeft{15, 236, 24, 48};
inline constexpr Box kKnobRight{kKnobLeft.x + kKnobLeft.width, kKnobLeft.y, 24, 48};
inline constexpr Point kKnobCentre{kKnobRight.x, kKnobRight.y + kKnobRight.height / 2};

// The needle table's points, in feet (the table has them in metres): the
// dial's marks lie under them, OFF straight above the pivot. From 2,500 ft
// the scale ends; the last row lets the pointer creep on toward 99,999 ft.
inline constexpr Mark kOff{0, {151, 38}};
inline constexpr Mark kFeet50{50, {182, 42}};
inline constexpr Mark kFeet100{100, {210, 55}};
inline constexpr Mark kFeet200{200, {250, 99}};
inline constexpr Mark kFeet300{300, {265, 158}};
inline constexpr Mark kFeet400{400, {243, 214}};
inline constexpr Mark kFeet500{500, {194, 253}};
inline constexpr Mark kFeet1000{1000, {155, 261}};
inline constexpr Mark kFeet1500{1500, {117, 254}};
inline constexpr Mark kFeet2000{2000, {82, 236}};
inline constexpr Mark kFeet2500{2500, {56, 208}};
inline constexpr Mark kPastEnd{99999, {48, 185}};
inline constexpr Mark kScale[] = {kOff,      kFeet50,   kFeet100,  kFeet200,  kFeet300,  kFeet400,
                                  kFeet500,  kFeet1000, kFeet1500, kFeet2000, kFeet2500, kPastEnd};

// Table rows 1 to 11 lie on marks.
inline constexpr Check kChecks[] = {
    {kFace.id, kOff.at, "mark", "OFF mark"},
    {kFace.id, kFeet50.at, "mark", "50 ft"},
    {kFace.id, kFeet100.at, "mark", "100 ft"},
    {kFace.id, kFeet200.at, "mark", "200 ft"},
    {kFace.id, kFeet300.at, "mark", "300 ft"},
    {kFace.id, kFeet400.at, "mark", "400 ft"},
    {kFace.id, kFeet500.at, "mark", "500 ft"},
    {kFace.id, kFeet1000.at, "mark", "1000 ft"},
    {kFace.id, kFeet1500.at, "mark", "1500 ft"},
    {kFace.id, kFeet2000.at, "mark", "2000 ft"},
    {kFace.id, kFeet2500.at, "mark", "2500 ft"},
    {kPointer.id, kNeedlePivot, "seen", "pointer pivot"},
    {kPointer.id, {100, kNeedlePivot.y}, "seen", "pointer blade"},
    {kDhIndex.id, kNeedlePivot, "clear", "DH index: empty but for the bracket"},
    {kDhIndex.id, {129, kNeedlePivot.y}, "seen", "DH bracket"},
    {kLampYellow.id, {24, 24}, "yellow", "lamp lit yellow"},
    {kLampYellow.id, {0, 0}, "clear", "lamp corner"},
    {kLampRed.id, {24, 24}, "red", "lamp lit red"},
    {kLampRed.id, {0, 0}, "clear", "lamp corner"},
    {kBezel.id, kPivot, "clear", "glass"},
    {kBezel.id, kKnobCentre, "seen", "knob under the mouse boxes"},
    {kBezel.id, {kKnobLeft.x + 3, kKnobLeft.y + 4}, "seen", "knob under the mouse boxes"},
    {kBezel.id, {kKnobRight.x + kKnobRight.width - 3, kKnobRight.y + kKnobRight.height - 4}, "seen",
     "knob under the mouse boxes"},
};

} // namespace radio_altimeter_geometry
