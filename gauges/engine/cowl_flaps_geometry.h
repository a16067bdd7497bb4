// "Cowl_Flaps": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace cowl_flaps_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kFace{1490, 100, 220, 8};  // OPEN at the top, CLOSED below
inline constexpr Bitmap kKnob{2000, 60, 46, 8};    // the knob

inline constexpr Point kKnobClosed{0, 151};  // the knob fully closed
inline constexpr int kKnobTravel = 134;      // up from there to fully open (variable 1)
inline constexpr Point kKnobOpen{kKnobClosed.x, kKnobClosed.y - kKnobTravel};
inline constexpr int kKnobMiddle = 23;       // the knob's middle row, from its top
inline constexpr int kSlotX = 30;            // the slot's middle column, the knob's stem

inline constexpr Box kTravelBox{kKnobOpen.x, kKnobOpen.y, kKnob.width, 188};  // the knob's travel's mouse box

// The slot lies under the knob's middle from CLOSED to OPEN.
inline constexpr Check kChecks[] = {
    {kFace.id, {kSlotX, kKnobOpen.y + kKnobMiddle}, "dark", "slot at OPEN"},
    {kFace.id, {kSlotX, kKnobClosed.y + kKnobMiddle}, "dark", "slot at CLOSED"},
    {kKnob.id, {kSlotX, kKnobMiddle}, "seen", "knob"},
    {kKnob.id, {0, 0}, "clear", "knob corner"},
};

} // namespace cowl_flaps_geometry
