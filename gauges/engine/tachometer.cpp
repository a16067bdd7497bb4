// "Tachometer": engine speed and hour meter. A needle over a dial in RPM x 100
// (host variable 390, revolutions per minute) and six rolling drums under the
// hub that count a running time in seconds as hours (607).
#include <cmath>
#include <iterator>

#include "gauges/engine/tachometer_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = tachometer_geometry;  // bitmaps and points, shared with the artwork

// --- Callbacks -----------------------------------------------------------------
// Every drum, y axis: a running time v (variable 607, seconds) as the position
// of a drum whose y maximum M shows cell 10 (the repeated 0) and whose cells
// are M / 10 apart. A drum rests on its digit and rolls on to the next only in
// the last 36 units of its step: the width of one cell of the running mark,
// which therefore turns all the time, so that the drums roll together before
// a carry as on a mechanical counter. Negative times count back from a turn.
static double GAUGE_CALL hour_meter_drum_cb(MovingElement* element) {
    const double v = element->y.source.value.number;
    const double step = element->y.maximum * 0.1; // one cell
    const double turn = step * 10;               // one revolution
    const double r = v - std::floor(v / turn) * turn;
    const double lower = std::floor(r / step) * step;
    const double upper = std::ceil(r / step) * step;
    const double d = upper - r;
    if (d >= 36) return lower;
    return upper + (lower - upper) * d * 0.027777777777777776; // 1/36
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    tachometer_bmp_background = geo::kDial.id, // dial face, RPM x 100
    tachometer_bmp_needle = geo::kNeedle.id,   // pointing right, pivot geo::kNeedlePivot
    tachometer_bmp_bezel = geo::kBezel.id,     // black inside the glass
    tachometer_bmp_digits = geo::kDigits.id,   // white digits 0 to 9 and 0 again; mask geo::kDigitsMask
    tachometer_bmp_tenths = geo::kTenths.id,   // dark digits on light, 0 to 9 and 0; mask geo::kTenthsMask
    tachometer_bmp_mark = geo::kRunningMark.id, // eleven hourglass marks; mask geo::kRunningMarkMask
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    tachometer_var_rpm = 390,     // engine speed, revolutions per minute
    tachometer_var_running = 607, // running time, seconds (the hour drums)
};

// --- Lookup tables ---------------------------------------------------------------
// Revolutions per minute; points under the dial's marks.
static NonlinearityRow tachometer_needle_table[] = {
    {.point = {geo::kRpm0.at.x, geo::kRpm0.at.y}, .value = geo::kRpm0.value, .angle = 0},
    {.point = {geo::kRpm500.at.x, geo::kRpm500.at.y}, .value = geo::kRpm500.value, .angle = 0},
    {.point = {geo::kRpm1000.at.x, geo::kRpm1000.at.y}, .value = geo::kRpm1000.value, .angle = 0},
    {.point = {geo::kRpm1500.at.x, geo::kRpm1500.at.y}, .value = geo::kRpm1500.value, .angle = 0},
    {.point = {geo::kRpm2000.at.x, geo::kRpm2000.at.y}, .value = geo::kRpm2000.value, .angle = 0},
    {.point = {geo::kRpm2500.at.x, geo::kRpm2500.at.y}, .value = geo::kRpm2500.value, .angle = 0},
    {.point = {geo::kRpm3000.at.x, geo::kRpm3000.at.y}, .value = geo::kRpm3000.value, .angle = 0},
    {.point = {geo::kRpm3500.at.x, geo::kRpm3500.at.y}, .value = geo::kRpm3500.value, .angle = 0},
};

// Failure system 2 (key -> action).
static FailureRow tachometer_needle_failures[] = {
    {.key = 2, .action = 0},
    kFailureEnd,
};

// --- Elements, drawn 1 to 9 ------------------------------------------------------
// 9: bezel over everything.
static StaticElement tachometer_bezel = {
    .head = {
        .kind = kStaticImage,
        .bitmap = tachometer_bmp_bezel,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &tachometer_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const tachometer_thousands_children[] = {&tachometer_bezel.head, nullptr};

// 3 to 8: the drums, windows of one 12-pixel cell from geo::kFirstDrum on,
// each showing cell 0 at y 0 and cell 10 at its y maximum.
// 8: drum, thousands of hours.
static MovingElement tachometer_thousands = {
    .head = {
        .kind = kMovingImage,
        .bitmap = tachometer_bmp_digits,
        .position = {geo::kFirstDrum.x + geo::kDrumStep * 0, geo::kFirstDrum.y},
        .pivot = {0, 0},
        .gauge = &tachometer_header,
        .children = tachometer_thousands_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .minimum = 0, .maximum = 0},
    .y = {.source = {.id = tachometer_var_running}, .minimum = 0, .maximum = 36000000},
    .callback_y = hour_meter_drum_cb,
};
static ElementHeader* const tachometer_hundreds_children[] = {&tachometer_thousands.head, nullptr};

// 7: drum, hundreds of hours.
static MovingElement tachometer_hundreds = {
    .head = {
        .kind = kMovingImage,
        .bitmap = tachometer_bmp_digits,
        .position = {geo::kFirstDrum.x + geo::kDrumStep * 1, geo::kFirstDrum.y},
        .pivot = {0, 0},
        .gauge = &tachometer_header,
        .children = tachometer_hundreds_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .minimum = 0, .maximum = 0},
    .y = {.source = {.id = tachometer_var_running}, .minimum = 0, .maximum = 3600000},
    .callback_y = hour_meter_drum_cb,
};
static ElementHeader* const tachometer_tens_children[] = {&tachometer_hundreds.head, nullptr};

// 6: drum, tens of hours.
static MovingElement tachometer_tens = {
    .head = {
        .kind = kMovingImage,
        .bitmap = tachometer_bmp_digits,
        .position = {geo::kFirstDrum.x + geo::kDrumStep * 2, geo::kFirstDrum.y},
        .pivot = {0, 0},
        .gauge = &tachometer_header,
        .children = tachometer_tens_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .minimum = 0, .maximum = 0},
    .y = {.source = {.id = tachometer_var_running}, .minimum = 0, .maximum = 360000},
    .callback_y = hour_meter_drum_cb,
};
static ElementHeader* const tachometer_units_children[] = {&tachometer_tens.head, nullptr};

// 5: drum, units of hours.
static MovingElement tachometer_units = {
    .head = {
        .kind = kMovingImage,
        .bitmap = tachometer_bmp_digits,
        .position = {geo::kFirstDrum.x + geo::kDrumStep * 3, geo::kFirstDrum.y},
        .pivot = {0, 0},
        .gauge = &tachometer_header,
        .children = tachometer_units_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .minimum = 0, .maximum = 0},
    .y = {.source = {.id = tachometer_var_running}, .minimum = 0, .maximum = 36000},
    .callback_y = hour_meter_drum_cb,
};
static ElementHeader* const tachometer_tenths_children[] = {&tachometer_units.head, nullptr};

// 4: drum, tenths of an hour.
static MovingElement tachometer_tenths = {
    .head = {
        .kind = kMovingImage,
        .bitmap = tachometer_bmp_tenths,
        .position = {geo::kFirstDrum.x + geo::kDrumStep * 4, geo::kFirstDrum.y},
        .pivot = {0, 0},
        .gauge = &tachometer_header,
        .children = tachometer_tenths_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .minimum = 0, .maximum = 0},
    .y = {.source = {.id = tachometer_var_running}, .minimum = 0, .maximum = 3600},
    .callback_y = hour_meter_drum_cb,
};
static ElementHeader* const tachometer_mark_children[] = {&tachometer_tenths.head, nullptr};

// 3: drum, running mark, one cell per 36 s: turns all the time.
static MovingElement tachometer_mark = {
    .head = {
        .kind = kMovingImage,
        .bitmap = tachometer_bmp_mark,
        .position = {geo::kFirstDrum.x + geo::kDrumStep * 5, geo::kFirstDrum.y},
        .pivot = {0, 0},
        .gauge = &tachometer_header,
        .children = tachometer_mark_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .minimum = 0, .maximum = 0},
    .y = {.source = {.id = tachometer_var_running}, .minimum = 0, .maximum = 360},
    .callback_y = hour_meter_drum_cb,
};
static ElementHeader* const tachometer_needle_children[] = {&tachometer_mark.head, nullptr};

// 2: needle, variable 390 through the table.
static NeedleElement tachometer_needle = {
    .head = {
        .kind = kNeedle,
        .bitmap = tachometer_bmp_needle,
        .position = {geo::kCentre.x, geo::kCentre.y},
        .pivot = {geo::kNeedlePivot.x, geo::kNeedlePivot.y},
        .gauge = &tachometer_header,
        .children = tachometer_needle_children,
        .failures = tachometer_needle_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = tachometer_var_rpm},
    .table = tachometer_needle_table,
    .table_rows = static_cast<std::int32_t>(std::size(tachometer_needle_table)),
    .callback = nullptr,
};
static ElementHeader* const tachometer_root_children[] = {&tachometer_needle.head, nullptr};

// 1: root, the dial face.
static StaticElement tachometer_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = tachometer_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &tachometer_header,
        .children = tachometer_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
};
static void* const tachometer_elements[] = {&tachometer_background, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect tachometer_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB68, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader tachometer_header = {
    .version = kVersion700,
    .name = "Tachometer",
    .elements = tachometer_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = tachometer_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
