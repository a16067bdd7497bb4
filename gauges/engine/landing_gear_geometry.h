// "Landing_Gear": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace landing_gear_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kPanel{1370, 108, 135, 8};     // both lights unlit
inline constexpr Bitmap kLeverUp{1380, 33, 110, 8};    // the lever's image 0
inline constexpr Bitmap kLeverDown{1381, 33, 110, 8};  // its image 1
inline constexpr Bitmap kLocked{1390, 28, 28, 8};      // the green light lit
inline constexpr Bitmap kUnsafe{1400, 28, 28, 8};      // the amber light lit

// Where the icons stand, each also its mouse box.
inline constexpr Box kLever{34, 25, kLeverUp.width, kLeverUp.height};
inline constexpr Box kUnsafeLight{5, 37, kUnsafe.width, kUnsafe.height};
inline constexpr Box kLockedLight{5, 73, kLocked.width, kLocked.height};

// The lever's knob, in the lever's frame: at the top when up, at the bottom when down.
inline constexpr Point kKnobUp{kLever.width / 2, 17};
inline constexpr Point kKnobDown{kLever.width / 2, 93};

inline constexpr Point kUnsafeCentre{kUnsafeLight.x + kUnsafeLight.width / 2, kUnsafeLight.y + kUnsafeLight.height / 2};
inline constexpr Point kLockedCentre{kLockedLight.x + kLockedLight.width / 2, kLockedLight.y + kLockedLight.height / 2};

inline constexpr Check kChecks[] = {
    {kPanel.id, kUnsafeCentre, "unlit", "amber light dark"},
    {kPanel.id, kLockedCentre, "unlit", "green light dark"},
    {kUnsafe.id, {kUnsafe.width / 2, kUnsafe.height / 2}, "yellow", "amber light lit"},
    {kUnsafe.id, {0, 0}, "clear", "amber light corner"},
    {kLocked.id, {kLocked.width / 2, kLocked.height / 2}, "green", "green light lit"},
    {kLocked.id, {kLocked.width - 1, kLocked.height - 1}, "clear", "green light corner"},
    {kLeverUp.id, kKnobUp, "seen", "knob up"},
    {kLeverUp.id, kKnobDown, "clear", "nothing down"},
    {kLeverDown.id, kKnobDown, "seen", "knob down"},
    {kLeverDown.id, kKnobUp, "clear", "nothing up"},
    {kPanel.id, {kLever.x + kKnobUp.x, kLever.y + kKnobUp.y}, "dark", "slot at the knob's up place"},
    {kPanel.id, {kLever.x + kKnobDown.x, kLever.y + kKnobDown.y - 8}, "dark", "slot towards the down place"},
};

} // namespace landing_gear_geometry
