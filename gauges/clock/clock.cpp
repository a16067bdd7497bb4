// "Clock": digital panel clock. The upper readout shows host variable 336 with
// two decimals (VOLTS), the lower one the time of day from variables 3, 4 and
// 5 (hours, minutes, seconds) as hh:mm:ss; digit halves send key events.
#include "gauges/clock/readout_text.h"
#include "gauges/clock/clock_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = clock_geometry;  // the bitmap and boxes, shared with the artwork

// --- Callbacks -------------------------------------------------------------------
// Time readout: hh:mm:ss; returns the sum of the three values as read.
static double GAUGE_CALL clock_time_cb(StringElement* element) {
    const double hours = element->sources[0].value.number;
    const double minutes = element->sources[1].value.number;
    const double seconds = element->sources[2].value.number;
    write_time_of_day(element, hours, minutes, seconds);
    return hours + minutes + seconds;
}

// Upper readout: variable 336 right-aligned in six characters with two
// decimals; returns the value.
static double GAUGE_CALL clock_readout_cb(StringElement* element) {
    const double value = element->sources[0].value.number;
    write_readout_text(element, "%6.2f", value);
    return value;
}

// --- Bitmaps (resources of the module) ---------------------------------------------
enum : std::int32_t {
    clock_bmp_face = geo::kFace.id, // bezel with the dark display window
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    clock_var_hours = 3,   // time of day, hours (0 to 23)
    clock_var_minutes = 4, // time of day, minutes
    clock_var_seconds = 5, // time of day, seconds
    clock_var_volts = 336, // the VOLTS readout, shown with two decimals
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    clock_event_hours_left = 0x10079,    // left half of the hour digits
    clock_event_hours_right = 0x1007A,   // right half of the hour digits
    clock_event_minutes_left = 0x1007B,  // left half of the minute digits
    clock_event_minutes_right = 0x1007C, // right half of the minute digits
    clock_event_seconds = 0x1007D,       // the second digits
    clock_event_readout_right = 0x100FD, // right half of the VOLTS readout
    clock_event_readout_left = 0x100FE,  // left half of the VOLTS readout
};

// --- Lookup tables -----------------------------------------------------------------
// Both readouts: failure system 20 (key -> action).
static FailureRow clock_readout_failures[] = {
    {.key = 20, .action = 3},
    kFailureEnd,
};

// Host selection 23 highlights the whole upper readout.
static const HighlightRow clock_readout_highlights[] = {
    {.id = 23, .first = 0, .last = 5},
    kHighlightEnd,
};

// --- Elements: face, upper readout, time readout -------------------------------------
// Time readout, drawn last.
static StringElement clock_time = {
    .head = {
        .kind = kString,
        .bitmap = -1,
        .position = {geo::kTimeBox.x, geo::kTimeBox.y},
        .pivot = {0, 0},
        .gauge = &clock_header,
        .children = nullptr,
        .failures = clock_readout_failures,
        .image_flags = kImageTransparent | kImageErase | kImageBright,
        .special_flags = 0,
    },
    .sources = {
        {.id = clock_var_hours},
        {.id = clock_var_minutes},
        {.id = clock_var_seconds},
    },
    .box_w = geo::kTimeBox.width,
    .box_h = geo::kTimeBox.height,
    .text_colour = 0x0000FF,
    .background_colour = 0x000000,
    .highlight_colour = 0x00FF00,
    .font = "Quartz",
    .font_weight = 400,
    .char_set = 1,
    .draw_flags = 0x25, // centred both ways on a single line
    .char_count = 8,
    .highlights = nullptr,
    .callback = clock_time_cb,
};
static ElementHeader* const clock_readout_children[] = {&clock_time.head, nullptr};

// Upper readout.
static StringElement clock_readout = {
    .head = {
        .kind = kString,
        .bitmap = -1,
        .position = {geo::kVoltsBox.x, geo::kVoltsBox.y},
        .pivot = {0, 0},
        .gauge = &clock_header,
        .children = clock_readout_children,
        .failures = clock_readout_failures,
        .image_flags = kImageTransparent | kImageErase | kImageBright,
        .special_flags = 0,
    },
    .sources = {
        {.id = clock_var_volts},
        {.id = kNoVariable},
        {.id = kNoVariable},
    },
    .box_w = geo::kVoltsBox.width,
    .box_h = geo::kVoltsBox.height,
    .text_colour = 0x0000FF,
    .background_colour = 0x000000,
    .highlight_colour = 0x00FF00,
    .font = "Quartz",
    .font_weight = 400,
    .char_set = 1,
    .draw_flags = 0x25, // centred both ways on a single line
    .char_count = 6,
    .highlights = clock_readout_highlights,
    .callback = clock_readout_cb,
};
static ElementHeader* const clock_root_children[] = {&clock_readout.head, nullptr};

// Root: the face.
static StaticElement clock_face = {
    .head = {
        .kind = kStaticImage,
        .bitmap = clock_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &clock_header,
        .children = clock_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const clock_elements[] = {&clock_face, nullptr};

// --- Mouse rectangles ----------------------------------------------------------------
// The face's SELECT and CTRL buttons are painted only: no row covers them.
static MouseRect clock_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB16, .flags = 0, .event = 0, .function = nullptr},
    // right half of the hour digits
    {.kind = kMouseChild, .box = {geo::kHoursRight.x, geo::kHoursRight.y, geo::kHoursRight.width, geo::kHoursRight.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = clock_event_hours_right, .function = nullptr},
    // left half of the hour digits
    {.kind = kMouseChild, .box = {geo::kHoursLeft.x, geo::kHoursLeft.y, geo::kHoursLeft.width, geo::kHoursLeft.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = clock_event_hours_left, .function = nullptr},
    // right half of the minute digits
    {.kind = kMouseChild, .box = {geo::kMinutesRight.x, geo::kMinutesRight.y, geo::kMinutesRight.width, geo::kMinutesRight.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = clock_event_minutes_right, .function = nullptr},
    // left half of the minute digits
    {.kind = kMouseChild, .box = {geo::kMinutesLeft.x, geo::kMinutesLeft.y, geo::kMinutesLeft.width, geo::kMinutesLeft.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = clock_event_minutes_left, .function = nullptr},
    // the second digits
    {.kind = kMouseChild, .box = {geo::kSeconds.x, geo::kSeconds.y, geo::kSeconds.width, geo::kSeconds.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = clock_event_seconds, .function = nullptr},
    // the upper readout
    {.kind = kMouseParent, .box = {geo::kVoltsBox.x, geo::kVoltsBox.y, geo::kVoltsBox.width, geo::kVoltsBox.height}, .cursor = -1, .help_id = 0xAB60, .flags = 0, .event = 0, .function = nullptr},
    // its right half
    {.kind = kMouseChild, .box = {geo::kVoltsBox.width / 2, 0, geo::kVoltsBox.width / 2, geo::kVoltsBox.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle, .event = clock_event_readout_right, .function = nullptr},
    // its left half
    {.kind = kMouseChild, .box = {0, 0, geo::kVoltsBox.width / 2, geo::kVoltsBox.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle, .event = clock_event_readout_left, .function = nullptr},
    kMouseRowEndParent, // closes the upper readout
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header --------------------------------------------------------------------------
GaugeHeader clock_header = {
    .version = kVersion700,
    .name = "Clock",
    .elements = clock_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = clock_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
