// "Fuel_Quantity": two fuel gauges side by side, each the tip of a long needle
// sweeping a straight scale from empty to 50 (host variables 304 on the left,
// 303 on the right). Records only: the host moves both needles.
#include <iterator>

#include "gauges/engine/fuel_quantity_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = fuel_quantity_geometry;  // bitmaps and points, shared with the artwork

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    fuel_quantity_bmp_scales = geo::kScales.id, // both scales
    fuel_quantity_bmp_needle = geo::kNeedle.id, // needle tip, pointing right
    fuel_quantity_bmp_labels = geo::kLabels.id, // labels over the needles
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    fuel_quantity_var_right = 303, // right tank quantity, 0 (empty) to 50 on the scale
    fuel_quantity_var_left = 304,  // left tank quantity, 0 (empty) to 50 on the scale
};

// --- Lookup tables ---------------------------------------------------------------
// Quantity on the dial's scale, 0 at the empty mark and 50 at the full end.
// The first two rows share a point: everything up to 0 is empty.
static NonlinearityRow fuel_quantity_left_table[] = {
    {.point = {geo::kLeftEmpty.at.x, geo::kLeftEmpty.at.y}, .value = -1, .angle = 0},
    {.point = {geo::kLeftEmpty.at.x, geo::kLeftEmpty.at.y}, .value = geo::kLeftEmpty.value, .angle = 0},
    {.point = {geo::kLeftFull.at.x, geo::kLeftFull.at.y}, .value = geo::kLeftFull.value, .angle = 0},
};
static NonlinearityRow fuel_quantity_right_table[] = {
    {.point = {geo::kRightEmpty.at.x, geo::kRightEmpty.at.y}, .value = -1, .angle = 0},
    {.point = {geo::kRightEmpty.at.x, geo::kRightEmpty.at.y}, .value = geo::kRightEmpty.value, .angle = 0},
    {.point = {geo::kRightFull.at.x, geo::kRightFull.at.y}, .value = geo::kRightFull.value, .angle = 0},
};

// Shared by both needles: failure systems 20, 10 and 2 (key -> action).
static FailureRow fuel_quantity_needle_failures[] = {
    {.key = 20, .action = 2},
    {.key = 10, .action = 2},
    {.key = 2, .action = 0},
    kFailureEnd,
};

// --- Elements, drawn 1 to 4 ------------------------------------------------------
// The needles turn about points below the gauge (geo::kLeftPivot and
// geo::kRightPivot); the pivot geo::kNeedlePivot lies left of the bitmap, so that the tip is
// drawn 44 to 75 pixels out from the turning point and the root stays hidden.
// 4: labels over the needles.
static StaticElement fuel_quantity_labels = {
    .head = {
        .kind = kStaticImage,
        .bitmap = fuel_quantity_bmp_labels,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &fuel_quantity_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const fuel_quantity_right_children[] = {&fuel_quantity_labels.head, nullptr};

// 3: right needle, variable 303.
static NeedleElement fuel_quantity_right = {
    .head = {
        .kind = kNeedle,
        .bitmap = fuel_quantity_bmp_needle,
        .position = {geo::kRightPivot.x, geo::kRightPivot.y},
        .pivot = {geo::kNeedlePivot.x, geo::kNeedlePivot.y},
        .gauge = &fuel_quantity_header,
        .children = fuel_quantity_right_children,
        .failures = fuel_quantity_needle_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = fuel_quantity_var_right},
    .table = fuel_quantity_right_table,
    .table_rows = static_cast<std::int32_t>(std::size(fuel_quantity_right_table)),
    .callback = nullptr,
};
static ElementHeader* const fuel_quantity_left_children[] = {&fuel_quantity_right.head, nullptr};

// 2: left needle, variable 304.
static NeedleElement fuel_quantity_left = {
    .head = {
        .kind = kNeedle,
        .bitmap = fuel_quantity_bmp_needle,
        .position = {geo::kLeftPivot.x, geo::kLeftPivot.y},
        .pivot = {geo::kNeedlePivot.x, geo::kNeedlePivot.y},
        .gauge = &fuel_quantity_header,
        .children = fuel_quantity_left_children,
        .failures = fuel_quantity_needle_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = fuel_quantity_var_left},
    .table = fuel_quantity_left_table,
    .table_rows = static_cast<std::int32_t>(std::size(fuel_quantity_left_table)),
    .callback = nullptr,
};
static ElementHeader* const fuel_quantity_root_children[] = {&fuel_quantity_left.head, nullptr};

// 1: root, both scales.
static StaticElement fuel_quantity_scales = {
    .head = {
        .kind = kStaticImage,
        .bitmap = fuel_quantity_bmp_scales,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &fuel_quantity_header,
        .children = fuel_quantity_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
};
static void* const fuel_quantity_elements[] = {&fuel_quantity_scales, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
// Help texts only.
static MouseRect fuel_quantity_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB29, .flags = 0, .event = 0, .function = nullptr},
    // the right gauge
    {.kind = kMouseParent, .box = {geo::kRightBox.x, geo::kRightBox.y, geo::kRightBox.width, geo::kRightBox.height}, .cursor = -1, .help_id = 0xAB2A, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the right gauge
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader fuel_quantity_header = {
    .version = kVersion700,
    .name = "Fuel_Quantity",
    .elements = fuel_quantity_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = fuel_quantity_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
