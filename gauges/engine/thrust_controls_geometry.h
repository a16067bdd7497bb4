// "Thrust_Controls": the geometry that its records, its artwork and the
// artwork checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace thrust_controls_geometry {

using geometry::Bitmap;
using geometry::Box;
using geometry::Check;
using geometry::Point;

inline constexpr Bitmap kQuadrant{1100, 201, 82, 8};  // the face with the three columns
inline constexpr Bitmap kMixture{1110, 54, 59, 8};    // the mixture knob
inline constexpr Bitmap kPropeller{1120, 56, 56, 8};  // the propeller knob
inline constexpr Bitmap kThrottle{1130, 55, 57, 8};   // the throttle knob

// The levers' mouse columns, left to right; each knob stands at its column's
// left edge.
inline constexpr Box kThrottleColumn{8, 1, 54, 80};
inline constexpr Box kPropellerColumn{75, 1, 54, 80};
inline constexpr Box kMixtureColumn{140, 1, 54, 80};

inline constexpr int kKnobRest = 63;  // every knob's top with its lever at 0
inline constexpr int kTravel = 50;    // and this much higher at 16384

// A slot down the middle of each column; each knob's head at the top of its
// bitmap, over its shaft.
inline constexpr Check kChecks[] = {
    {kQuadrant.id, {kThrottleColumn.x + kThrottleColumn.width / 2, 40}, "dark", "throttle slot"},
    {kQuadrant.id, {kThrottleColumn.x + kThrottleColumn.width / 2, kThrottleColumn.y + kThrottleColumn.height - 1},
     "dark", "throttle slot at the lower edge"},
    {kQuadrant.id, {kPropellerColumn.x + kPropellerColumn.width / 2, 40}, "dark", "propeller slot"},
    {kQuadrant.id, {kMixtureColumn.x + kMixtureColumn.width / 2, 40}, "dark", "mixture slot"},
    {kThrottle.id, {kThrottle.width / 2, 14}, "seen", "throttle head"},
    {kThrottle.id, {kThrottle.width / 2, 54}, "seen", "throttle shaft"},
    {kThrottle.id, {0, 0}, "clear", "corner"},
    {kPropeller.id, {kPropeller.width / 2, 14}, "blue", "propeller head"},
    {kPropeller.id, {0, 0}, "clear", "corner"},
    {kMixture.id, {kMixture.width / 2, 14}, "red", "mixture head"},
    {kMixture.id, {kMixture.width / 2, 56}, "seen", "mixture shaft"},
    {kMixture.id, {0, 0}, "clear", "corner"},
};

} // namespace thrust_controls_geometry
