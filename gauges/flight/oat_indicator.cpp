// "OAT_Indicator": outside air temperature. One needle over an inner Celsius
// and an outer Fahrenheit scale, read on the Celsius scale (host variable 341).
// Records only: the host moves the needle from its own variable.
#include <iterator>

#include "gauges/flight/oat_indicator_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = oat_indicator_geometry;  // bitmaps and points, shared with the artwork

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    oat_bmp_background = geo::kDial.id, // dial, C inside, F outside, hub at geo::kPivot
    oat_bmp_needle = geo::kNeedle.id,   // pointing right, pivot geo::kNeedlePivot
    oat_bmp_bezel = geo::kBezel.id,     // black inside
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    oat_var_temperature = 341, // outside air temperature, degrees Celsius
};

// --- Lookup tables ---------------------------------------------------------------
// Degrees Celsius. About the pivot (geo::kPivot) the scale's ends lie at 198.7 deg
// (-57) and 174.4 deg (66) clockwise from straight up; between them the needle
// turns 335.7 deg the long way round, past 354.2 deg at 0. The end rows repeat
// their neighbours' points: the needle stops at the ends of the scale.
static NonlinearityRow oat_needle_table[] = {
    {.point = {geo::kLowEnd.at.x, geo::kLowEnd.at.y}, .value = -70, .angle = 0},
    {.point = {geo::kLowEnd.at.x, geo::kLowEnd.at.y}, .value = geo::kLowEnd.value, .angle = 0},   // lower-left end
    {.point = {geo::kHighEnd.at.x, geo::kHighEnd.at.y}, .value = geo::kHighEnd.value, .angle = 0}, // lower-right end
    {.point = {geo::kHighEnd.at.x, geo::kHighEnd.at.y}, .value = 70, .angle = 0},
};

// --- Elements, drawn 1 to 3 ------------------------------------------------------
// 3: bezel ring over the needle.
static StaticElement oat_bezel = {
    .head = {
        .kind = kStaticImage,
        .bitmap = oat_bmp_bezel,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &oat_indicator_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const oat_needle_children[] = {&oat_bezel.head, nullptr};

// 2: needle, variable 341 through the table.
static NeedleElement oat_needle = {
    .head = {
        .kind = kNeedle,
        .bitmap = oat_bmp_needle,
        .position = {geo::kPivot.x, geo::kPivot.y},
        .pivot = {geo::kNeedlePivot.x, geo::kNeedlePivot.y},
        .gauge = &oat_indicator_header,
        .children = oat_needle_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = oat_var_temperature},
    .table = oat_needle_table,
    .table_rows = static_cast<std::int32_t>(std::size(oat_needle_table)),
    .callback = nullptr,
};
static ElementHeader* const oat_root_children[] = {&oat_needle.head, nullptr};

// 1: root, the dial.
static StaticElement oat_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = oat_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &oat_indicator_header,
        .children = oat_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption8000,
        .special_flags = 0,
    },
};
static void* const oat_elements[] = {&oat_background, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect oat_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB39, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader oat_indicator_header = {
    .version = kVersion700,
    .name = "OAT_Indicator",
    .elements = oat_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = oat_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
