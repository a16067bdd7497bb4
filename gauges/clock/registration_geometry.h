// "Registration": the geometry that its records, its artwork and the artwork
// checks share (see module/geometry.h).
#pragma once

#include "module/geometry.h"

namespace registration_geometry {

using geometry::Bitmap;
using geometry::Check;

// The placard's background, every pixel transparent; the text's box is the
// whole of it.
inline constexpr Bitmap kBackground{2200, 150, 25, 8};

inline constexpr Check kChecks[] = {
    {kBackground.id, {0, 0}, "clear", "placard"},
    {kBackground.id, {kBackground.width / 2, kBackground.height / 2}, "clear", "placard"},
    {kBackground.id, {kBackground.width - 1, kBackground.height - 1}, "clear", "placard"},
};

} // namespace registration_geometry
