// "Airspeed": airspeed indicator. A needle over a dial graduated in knots
// (host variable 61), a true-airspeed ring and a pressure-altitude strip that
// move together (variable 62), and a setting knob whose halves send key events.
// Records only: the host moves every element from its own variables.
#include <iterator>

#include "gauges/flight/airspeed_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = airspeed_geometry;  // bitmaps, points and boxes, shared with the artwork

// --- Bitmaps (resources of the module) -------------------------------------
enum : std::int32_t {
    airspeed_bmp_background = geo::kDial.id, // dial face
    airspeed_bmp_needle = geo::kNeedle.id,   // pointing right, pivot geo::kNeedlePivot
    airspeed_bmp_bezel = geo::kBezel.id,     // black inside the glass
    airspeed_bmp_ring = geo::kRing.id,       // TAS ring; mask geo::kRingMask
    airspeed_bmp_strip = geo::kStrip.id,     // pressure-altitude strip; mask geo::kStripMask
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    airspeed_var_indicated = 61, // indicated airspeed, knots as the dial reads it
    airspeed_var_ring = 62,      // turns the TAS ring (x 2.0) and moves the altitude strip (0 to 90)
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    airspeed_event_knob_left = 0x1015E,  // left half of the setting knob
    airspeed_event_knob_right = 0x1015D, // right half of the setting knob
};

// --- Lookup tables -----------------------------------------------------------
// Points on the background under the dial's marks; the needle turns clockwise
// from row to row. Rows 5 and 6 share a point: the needle stops at 200 knots.
static NonlinearityRow airspeed_needle_table[] = {
    {.point = {geo::kZero.at.x, geo::kZero.at.y}, .value = geo::kZero.value, .angle = 0},             // straight above the pivot
    {.point = {geo::kKnots40.at.x, geo::kKnots40.at.y}, .value = geo::kKnots40.value, .angle = 0},    // the 40 mark
    {.point = {geo::kKnots100.at.x, geo::kKnots100.at.y}, .value = geo::kKnots100.value, .angle = 0}, // the 100 mark
    {.point = {geo::kKnots140.at.x, geo::kKnots140.at.y}, .value = geo::kKnots140.value, .angle = 0}, // the 140 mark
    {.point = {geo::kLimit.at.x, geo::kLimit.at.y}, .value = geo::kLimit.value, .angle = 0},          // red limit mark at 200
    {.point = {geo::kLimit.at.x, geo::kLimit.at.y}, .value = geo::kLimit.value + 1, .angle = 0},      // the same point
};

// Failure system 6 and 3 (key -> action).
static FailureRow airspeed_needle_failures[] = {
    {.key = 6, .action = 1},
    {.key = 3, .action = 2},
    kFailureEnd,
};

// --- Elements, drawn 1 to 5 ------------------------------------------------
// 5: bezel over everything.
static StaticElement airspeed_bezel = {
    .head = {
        .kind = kStaticImage,
        .bitmap = airspeed_bmp_bezel,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &airspeed_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const airspeed_needle_children[] = {&airspeed_bezel.head, nullptr};

// 4: needle, variable 61 through the table.
static NeedleElement airspeed_needle = {
    .head = {
        .kind = kNeedle,
        .bitmap = airspeed_bmp_needle,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kNeedlePivot.x, geo::kNeedlePivot.y},
        .gauge = &airspeed_header,
        .children = airspeed_needle_children,
        .failures = airspeed_needle_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = airspeed_var_indicated},
    .table = airspeed_needle_table,
    .table_rows = static_cast<std::int32_t>(std::size(airspeed_needle_table)),
    .callback = nullptr,
};
static ElementHeader* const airspeed_strip_children[] = {&airspeed_needle.head, nullptr};

// 3: pressure-altitude strip behind its window; variable 62 over 0 to 90.
static MovingElement airspeed_strip = {
    .head = {
        .kind = kMovingImage,
        .bitmap = airspeed_bmp_strip,
        .position = {geo::kStripWindow.x, geo::kStripWindow.y},
        .pivot = {0, 0},
        .gauge = &airspeed_header,
        .children = airspeed_strip_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = airspeed_var_ring}, .minimum = 0, .maximum = 90},
    .y = {.source = {.id = kNoVariable}, .minimum = 0, .maximum = 0},
};
static ElementHeader* const airspeed_ring_children[] = {&airspeed_strip.head, nullptr};

// 2: true-airspeed ring, turned by variable 62 x 2.0 about the dial centre.
static SpriteElement airspeed_ring = {
    .head = {
        .kind = kSprite,
        .bitmap = airspeed_bmp_ring,
        .position = {0, 0},
        .pivot = {geo::kCentre.x, geo::kCentre.y},
        .gauge = &airspeed_header,
        .children = airspeed_ring_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 0},
    .y = {.source = {.id = kNoVariable}, .scale = 0},
    .rotation = {.source = {.id = airspeed_var_ring}, .scale = 2.0},
    .texture_scale_x = 1.0f,
    .texture_scale_y = 1.0f,
};
static ElementHeader* const airspeed_root_children[] = {&airspeed_ring.head, nullptr};

// 1: root, the dial face.
static StaticElement airspeed_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = airspeed_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &airspeed_header,
        .children = airspeed_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
};
static void* const airspeed_elements[] = {&airspeed_background, nullptr};

// --- Mouse rectangles --------------------------------------------------------
static MouseRect airspeed_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB02, .flags = 0, .event = 0, .function = nullptr},
    // the setting knob
    {.kind = kMouseParent, .box = {geo::kKnob.x, geo::kKnob.y, geo::kKnob.width, geo::kKnob.height}, .cursor = -1, .help_id = 0xAB69, .flags = 0, .event = 0, .function = nullptr},
    // left half of the knob
    {.kind = kMouseChild, .box = {0, 0, geo::kKnob.width / 2, geo::kKnob.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = airspeed_event_knob_left, .function = nullptr},
    // right half of the knob
    {.kind = kMouseChild, .box = {geo::kKnob.width / 2, 0, geo::kKnob.width / 2, geo::kKnob.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = airspeed_event_knob_right, .function = nullptr},
    kMouseRowEndParent, // closes the knob
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header --------------------------------------------------------------------
GaugeHeader airspeed_header = {
    .version = kVersion700,
    .name = "Airspeed",
    .elements = airspeed_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = airspeed_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
