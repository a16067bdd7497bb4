// "Altimeter": barometric altimeter. Three pointers (100 ft, 1,000 ft and
// 10,000 ft) show the altitude in feet (host variable 74); a window shows the
// pressure setting in inches of mercury (76), and the setting knob turns with
// it (75) while its halves send key events.
#include <iterator>

#include "gauges/flight/altimeter_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = altimeter_geometry;  // bitmaps, points and boxes, shared with the artwork

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    altimeter_var_altitude = 74, // altitude, feet
    altimeter_var_setting = 75,  // pressure setting, millibars (turns the knob)
    altimeter_var_window = 76,   // pressure setting, inches of mercury (the window)
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    altimeter_event_knob_left = 0x1015C,  // left half of the setting knob
    altimeter_event_knob_right = 0x1015B, // right half of the setting knob
};

// --- Callbacks -----------------------------------------------------------------
// Pressure window, y axis: variable 76 kept within the strip's printed labels,
// which are the element's own y minimum and maximum (28.1 and 31.5 inHg); the
// limits themselves pass unchanged.
static double GAUGE_CALL altimeter_window_cb(MovingElement* element) {
    const double v = element->y.source.value.number;
    if (v < element->y.minimum) return element->y.minimum;
    if (v > element->y.maximum) return element->y.maximum;
    return v;
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    altimeter_bmp_background = geo::kDial.id,     // dial 0 to 9, window cut-out at geo::kWindow
    altimeter_bmp_strip = geo::kStrip.id,         // labels 28.1 to 31.5 downward; mask geo::kStripMask
    altimeter_bmp_hundreds = geo::kHundreds.id,   // 100-ft pointer, pivot geo::kHundredsPivot
    altimeter_bmp_thousands = geo::kThousands.id, // 1,000-ft pointer, pivot geo::kThousandsPivot
    altimeter_bmp_tens = geo::kTens.id,           // 10,000-ft pointer, pivot geo::kTensPivot
    altimeter_bmp_bezel = geo::kBezel.id,         // black inside the glass
    altimeter_bmp_knob = geo::kKnobBitmap.id,     // setting knob, pivot geo::kKnobPivot
};

// --- Lookup tables ---------------------------------------------------------------
// Row 1 straight above the pointers' pivot (geo::kCentre), row 2 straight below it:
// half a turn per table, so a full turn per 100,000 ft, 10,000 ft and 1,000 ft.
static NonlinearityRow altimeter_tens_table[] = {
    {.point = {geo::kTop.x, geo::kTop.y}, .value = 0, .angle = 0},
    {.point = {geo::kBottom.x, geo::kBottom.y}, .value = 50000, .angle = 0},
};
static NonlinearityRow altimeter_thousands_table[] = {
    {.point = {geo::kTop.x, geo::kTop.y}, .value = 0, .angle = 0},
    {.point = {geo::kBottom.x, geo::kBottom.y}, .value = 5000, .angle = 0},
};
static NonlinearityRow altimeter_hundreds_table[] = {
    {.point = {geo::kTop.x, geo::kTop.y}, .value = 0, .angle = 0},
    {.point = {geo::kBottom.x, geo::kBottom.y}, .value = 500, .angle = 0},
};

// Knob: right of its pivot (geo::kKnobCentre) at 1013, left of it at 1070; half a turn
// clockwise through the bottom between them.
static NonlinearityRow altimeter_knob_table[] = {
    {.point = {geo::kKnobStandard.at.x, geo::kKnobStandard.at.y}, .value = geo::kKnobStandard.value, .angle = 0},
    {.point = {geo::kKnobHigh.at.x, geo::kKnobHigh.at.y}, .value = geo::kKnobHigh.value, .angle = 0},
};

// Shared by the three pointers: failure systems 3 and 7 (key -> action).
static FailureRow altimeter_pointer_failures[] = {
    {.key = 3, .action = 1},
    {.key = 7, .action = 1},
    kFailureEnd,
};

// --- Elements, drawn 1 to 7 ------------------------------------------------------
// 7: setting knob, over the bezel; variable 75 through its table.
static NeedleElement altimeter_knob = {
    .head = {
        .kind = kNeedle,
        .bitmap = altimeter_bmp_knob,
        .position = {geo::kKnobCentre.x, geo::kKnobCentre.y},
        .pivot = {geo::kKnobPivot.x, geo::kKnobPivot.y},
        .gauge = &altimeter_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80,
        .special_flags = 0,
    },
    .source = {.id = altimeter_var_setting},
    .table = altimeter_knob_table,
    .table_rows = static_cast<std::int32_t>(std::size(altimeter_knob_table)),
    .callback = nullptr,
};
static ElementHeader* const altimeter_bezel_children[] = {&altimeter_knob.head, nullptr};

// 6: bezel over the pointers.
static StaticElement altimeter_bezel = {
    .head = {
        .kind = kStaticImage,
        .bitmap = altimeter_bmp_bezel,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &altimeter_header,
        .children = altimeter_bezel_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const altimeter_hundreds_children[] = {&altimeter_bezel.head, nullptr};

// 5: 100-ft pointer, variable 74.
static NeedleElement altimeter_hundreds = {
    .head = {
        .kind = kNeedle,
        .bitmap = altimeter_bmp_hundreds,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kHundredsPivot.x, geo::kHundredsPivot.y},
        .gauge = &altimeter_header,
        .children = altimeter_hundreds_children,
        .failures = altimeter_pointer_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = altimeter_var_altitude},
    .table = altimeter_hundreds_table,
    .table_rows = static_cast<std::int32_t>(std::size(altimeter_hundreds_table)),
    .callback = nullptr,
};
static ElementHeader* const altimeter_thousands_children[] = {&altimeter_hundreds.head, nullptr};

// 4: 1,000-ft pointer, variable 74.
static NeedleElement altimeter_thousands = {
    .head = {
        .kind = kNeedle,
        .bitmap = altimeter_bmp_thousands,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kThousandsPivot.x, geo::kThousandsPivot.y},
        .gauge = &altimeter_header,
        .children = altimeter_thousands_children,
        .failures = altimeter_pointer_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = altimeter_var_altitude},
    .table = altimeter_thousands_table,
    .table_rows = static_cast<std::int32_t>(std::size(altimeter_thousands_table)),
    .callback = nullptr,
};
static ElementHeader* const altimeter_tens_children[] = {&altimeter_thousands.head, nullptr};

// 3: 10,000-ft pointer, variable 74.
static NeedleElement altimeter_tens = {
    .head = {
        .kind = kNeedle,
        .bitmap = altimeter_bmp_tens,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kTensPivot.x, geo::kTensPivot.y},
        .gauge = &altimeter_header,
        .children = altimeter_tens_children,
        .failures = altimeter_pointer_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = altimeter_var_altitude},
    .table = altimeter_tens_table,
    .table_rows = static_cast<std::int32_t>(std::size(altimeter_tens_table)),
    .callback = nullptr,
};
static ElementHeader* const altimeter_window_children[] = {&altimeter_tens.head, nullptr};

// 2: pressure strip behind its window; variable 76 over 28.1 to 31.5 inHg.
static MovingElement altimeter_window = {
    .head = {
        .kind = kMovingImage,
        .bitmap = altimeter_bmp_strip,
        .position = {geo::kWindow.x, geo::kWindow.y},
        .pivot = {0, 0},
        .gauge = &altimeter_header,
        .children = altimeter_window_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .minimum = 0, .maximum = 0},
    .y = {.source = {.id = altimeter_var_window}, .minimum = 28.1, .maximum = 31.5},
    .callback_y = altimeter_window_cb,
};
static ElementHeader* const altimeter_root_children[] = {&altimeter_window.head, nullptr};

// 1: root, the dial.
static StaticElement altimeter_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = altimeter_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &altimeter_header,
        .children = altimeter_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
};
static void* const altimeter_elements[] = {&altimeter_background, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect altimeter_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB07, .flags = 0, .event = 0, .function = nullptr},
    // the setting knob
    {.kind = kMouseParent, .box = {geo::kKnob.x, geo::kKnob.y, geo::kKnob.width, geo::kKnob.height}, .cursor = -1, .help_id = 0xAB3A, .flags = 0, .event = 0, .function = nullptr},
    // left half of the knob
    {.kind = kMouseChild, .box = {0, 0, geo::kKnob.width / 2, geo::kKnob.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = altimeter_event_knob_left, .function = nullptr},
    // right half of the knob
    {.kind = kMouseChild, .box = {geo::kKnob.width / 2, 0, geo::kKnob.width / 2, geo::kKnob.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = altimeter_event_knob_right, .function = nullptr},
    kMouseRowEndParent, // closes the knob
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader altimeter_header = {
    .version = kVersion700,
    .name = "Altimeter",
    .elements = altimeter_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = altimeter_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
