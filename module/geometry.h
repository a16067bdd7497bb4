// A gauge's geometry, written once: each gauge that has one keeps a small
// header beside it (gauges/*/NAME_geometry.h) with its bitmaps and their
// sizes and the points and boxes that its artwork must put marks under. The
// gauge's records, its artwork (tools/artwork/gauges/) and the artwork checks
// (the artwork program prints the table that tests/artwork/check_artwork.py
// reads) all take them from there, so a moved point moves, or fails, all of
// them together.
#pragma once

#include <cstdint>

namespace geometry {

struct Bitmap {
    std::int32_t id;
    int width;
    int height;
    int bits;  // per pixel
};

struct Point {
    int x;
    int y;
};

struct Box {
    int x;
    int y;
    int width;
    int height;
};

// A value of a scale and the background pixel that shows it.
struct Mark {
    double value;
    Point at;
};

// A pixel of a bitmap that the artwork checks read, what it must show
// ("mark", "red", "seen", "clear", "window", ... as check_artwork.py names
// them) and why.
struct Check {
    std::int32_t bitmap;
    Point at;
    const char* kind;
    const char* why;
};

} // namespace geometry
