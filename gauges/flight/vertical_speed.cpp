// "Vertical_Speed": vertical speed indicator. One needle over a dial in
// hundreds of feet per minute, zero at 9 o'clock, climb clockwise to 3,000
// ft/min above 3 o'clock, descent the other way (host variable 65).
// Records only: the host moves the needle from its own variable.
#include <iterator>

#include "gauges/flight/vertical_speed_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = vertical_speed_geometry;  // bitmaps and points, shared with the artwork

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    vertical_speed_bmp_background = geo::kDial.id, // dial and case
    vertical_speed_bmp_needle = geo::kNeedle.id,   // pointing right, pivot geo::kNeedlePivot
    vertical_speed_bmp_bezel = geo::kBezel.id,     // black inside the glass
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    vertical_speed_var_rate = 65, // vertical speed, 1/256 metre per second
};

// --- Lookup tables ---------------------------------------------------------------
// Variable 65 is in 1/256 metre per second; the dial is in feet per minute.
// Evaluated in double precision in exactly this order.
constexpr double vertical_speed_units(double feet_per_minute) { return feet_per_minute / 3.28084 / 60 * 256; }

// About the pivot (geo::kPivot) the ends lie at 104.7 deg (-3,000) and 75.3 deg
// (+3,000) clockwise from straight up; from one to the other the needle
// sweeps 330.6 deg the long way round and passes 9 o'clock at 0. The end rows
// repeat their neighbours' points: the needle stops at +-3,000 ft/min.
static NonlinearityRow vertical_speed_needle_table[] = {
    {.point = {geo::kDown.at.x, geo::kDown.at.y}, .value = vertical_speed_units(-4000), .angle = 0},
    {.point = {geo::kDown.at.x, geo::kDown.at.y}, .value = vertical_speed_units(geo::kDown.value), .angle = 0}, // 30 DN
    {.point = {geo::kUp.at.x, geo::kUp.at.y}, .value = vertical_speed_units(geo::kUp.value), .angle = 0},       // 30 UP
    {.point = {geo::kUp.at.x, geo::kUp.at.y}, .value = vertical_speed_units(4000), .angle = 0},
};

// Failure systems 19 and 3 (key -> action).
static FailureRow vertical_speed_needle_failures[] = {
    {.key = 19, .action = 1},
    {.key = 3, .action = 1},
    kFailureEnd,
};

// --- Elements, drawn 1 to 3 ------------------------------------------------------
// 3: bezel over the needle.
static StaticElement vertical_speed_bezel = {
    .head = {
        .kind = kStaticImage,
        .bitmap = vertical_speed_bmp_bezel,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &vertical_speed_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const vertical_speed_needle_children[] = {&vertical_speed_bezel.head, nullptr};

// 2: needle, variable 65 through the table.
static NeedleElement vertical_speed_needle = {
    .head = {
        .kind = kNeedle,
        .bitmap = vertical_speed_bmp_needle,
        .position = {geo::kPivot.x, geo::kPivot.y},
        .pivot = {geo::kNeedlePivot.x, geo::kNeedlePivot.y},
        .gauge = &vertical_speed_header,
        .children = vertical_speed_needle_children,
        .failures = vertical_speed_needle_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = vertical_speed_var_rate},
    .table = vertical_speed_needle_table,
    .table_rows = static_cast<std::int32_t>(std::size(vertical_speed_needle_table)),
    .callback = nullptr,
};
static ElementHeader* const vertical_speed_root_children[] = {&vertical_speed_needle.head, nullptr};

// 1: root, the dial.
static StaticElement vertical_speed_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = vertical_speed_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &vertical_speed_header,
        .children = vertical_speed_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption8000,
        .special_flags = 0,
    },
};
static void* const vertical_speed_elements[] = {&vertical_speed_background, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect vertical_speed_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB76, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader vertical_speed_header = {
    .version = kVersion700,
    .name = "Vertical_Speed",
    .elements = vertical_speed_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = vertical_speed_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
