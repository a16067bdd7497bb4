// "Timer": chronometer. The upper line shows the time of day (host variables
// 3, 4, 5) in 12- or 24-hour form, or a counter of the change of variable 604
// while it runs; the lower line shows variable 336. RST, MODE and ST/SP work it.
#include <cmath>

#include "gauges/clock/readout_text.h"
#include "gauges/clock/timer_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = timer_geometry;  // the bitmap and boxes, shared with the artwork

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    timer_var_hours = 3,     // time of day, hours (0 to 23)
    timer_var_minutes = 4,   // time of day, minutes
    timer_var_seconds = 5,   // time of day, seconds
    timer_var_volts = 336,   // the lower line (VOLTS), shown with two decimals
    timer_var_counted = 604, // the quantity whose change the counter adds up
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    timer_event_hours_left = 0x10079,    // left half of the hour digits
    timer_event_hours_right = 0x1007A,   // right half of the hour digits
    timer_event_minutes_left = 0x1007B,  // left half of the minute digits
    timer_event_minutes_right = 0x1007C, // right half of the minute digits
    timer_event_seconds = 0x1007D,       // the second digits
    timer_event_readout_right = 0x100FD, // right half of the lower line
    timer_event_readout_left = 0x100FE,  // left half of the lower line
};

// The chronometer, one for the loaded module and every instance of the gauge;
// set when the module is loaded and never saved.
static struct {
    std::int32_t show_timer;    // 1: the upper line shows the counter, 0: the time
    std::int32_t timer_running; // 1 while the counter runs
    double timer_elapsed;       // the counter, in the unit of variable 604
    double last_reading;        // variable 604 at the update before the latest
    std::int32_t twelve_hour;   // 1: the time in 12-hour form, 0: 24-hour
    VarRecord reading;          // variable 604, refreshed at every update
} TimerState = {
    .show_timer = 0,
    .timer_running = 0,
    .timer_elapsed = 0.0,
    .last_reading = 0.0,
    .twelve_hour = 1,
    .reading = {.id = timer_var_counted},
};

// --- Callbacks -------------------------------------------------------------------
// Update (service code 6): the change of variable 604 since the last update is
// added while the counter runs. Read whether or not it runs, so that a start
// never adds what changed while it stood; a fall lowers the total.
static void GAUGE_CALL timer_gauge_cb(GaugeHeader*, std::int32_t code, HostWord) {
    if (code != kServiceUpdate) return;
    TimerState.last_reading = TimerState.reading.value.number;
    panel().lookup_var(&TimerState.reading);
    if (TimerState.timer_running == 1)
        TimerState.timer_elapsed += TimerState.reading.value.number - TimerState.last_reading;
}

// Upper line: the counter with two decimals in eight characters (returns the
// counter), or the time (returns hours + minutes + seconds as read). The
// 12-hour form reduces hours above 12 modulo 12 (12 stays 12, 0 stays 0) and
// pads the hour with a blank; there is no AM/PM mark.
static double GAUGE_CALL timer_time_cb(StringElement* element) {
    if (TimerState.show_timer == 1) {
        write_readout_text(element, "%8.2f", TimerState.timer_elapsed);
        return TimerState.timer_elapsed;
    }
    const double hours = element->sources[0].value.number;
    const double minutes = element->sources[1].value.number;
    const double seconds = element->sources[2].value.number;
    if (TimerState.twelve_hour == 0) {
        write_time_of_day(element, hours, minutes, seconds);
    } else {
        const double shown = hours > 12.0 ? std::fmod(hours, 12.0) : hours;
        write_readout_text(element, "%2.0f:%02.0f:%02.0f", shown, minutes, seconds);
    }
    return hours + minutes + seconds;
}

// Lower line: variable 336 after two blanks, six characters with two decimals;
// returns the value.
static double GAUGE_CALL timer_readout_cb(StringElement* element) {
    const double value = element->sources[0].value.number;
    write_readout_text(element, "  %6.2f", value);
    return value;
}

// RST: clears the counter while it is shown; a running counter runs on.
static std::int32_t GAUGE_CALL timer_reset_mf(PixelPoint*, std::uint32_t) {
    if (TimerState.show_timer == 1) TimerState.timer_elapsed = 0.0;
    return 0;
}

// MODE: the upper line between time and counter.
static std::int32_t GAUGE_CALL timer_mode_mf(PixelPoint*, std::uint32_t) {
    TimerState.show_timer = TimerState.show_timer == 1 ? 0 : 1;
    return 0;
}

// ST/SP: starts and stops the counter while it is shown, else switches the
// time between 12- and 24-hour form.
static std::int32_t GAUGE_CALL timer_start_stop_mf(PixelPoint*, std::uint32_t) {
    if (TimerState.show_timer == 1) TimerState.timer_running = !TimerState.timer_running;
    else TimerState.twelve_hour = !TimerState.twelve_hour;
    return 0;
}

// A digit of the display: the Clock's digit key event while the time is
// shown; while the counter is shown, what ST/SP does.
static void timer_digit_press(std::uint32_t event) {
    if (TimerState.show_timer == 1) TimerState.timer_running = !TimerState.timer_running;
    else panel().trigger_key_event(event, 0);
}

static std::int32_t GAUGE_CALL timer_hours_right_mf(PixelPoint*, std::uint32_t) {
    timer_digit_press(timer_event_hours_right);
    return 0;
}

static std::int32_t GAUGE_CALL timer_hours_left_mf(PixelPoint*, std::uint32_t) {
    timer_digit_press(timer_event_hours_left);
    return 0;
}

static std::int32_t GAUGE_CALL timer_minutes_right_mf(PixelPoint*, std::uint32_t) {
    timer_digit_press(timer_event_minutes_right);
    return 0;
}

static std::int32_t GAUGE_CALL timer_minutes_left_mf(PixelPoint*, std::uint32_t) {
    timer_digit_press(timer_event_minutes_left);
    return 0;
}

static std::int32_t GAUGE_CALL timer_seconds_mf(PixelPoint*, std::uint32_t) {
    timer_digit_press(timer_event_seconds);
    return 0;
}

// --- Bitmaps (resources of the module) ---------------------------------------------
enum : std::int32_t {
    timer_bmp_face = geo::kFace.id, // CHRONOMETER face with the light window and buttons
};

// --- Lookup tables -----------------------------------------------------------------
// Both lines: failure system 20 (key -> action).
static FailureRow timer_line_failures[] = {
    {.key = 20, .action = 3},
    kFailureEnd,
};

// Host selection 23 highlights the whole lower line.
static const HighlightRow timer_readout_highlights[] = {
    {.id = 23, .first = 0, .last = 7},
    kHighlightEnd,
};

// Selections 24, 25, 26: the hour, minute and second digits of hh:mm:ss.
static const HighlightRow timer_time_highlights[] = {
    {.id = 24, .first = 0, .last = 1},
    {.id = 25, .first = 3, .last = 4},
    {.id = 26, .first = 6, .last = 7},
    kHighlightEnd,
};

// --- Elements: face, lower line, upper line ------------------------------------------
// Upper line, drawn last.
static StringElement timer_time = {
    .head = {
        .kind = kString,
        .bitmap = -1,
        .position = {geo::kUpperLine.x, geo::kUpperLine.y},
        .pivot = {0, 0},
        .gauge = &timer_header,
        .children = nullptr,
        .failures = timer_line_failures,
        .image_flags = kImageTransparent | kImageErase | kImageBright,
        .special_flags = 0,
    },
    .sources = {
        {.id = timer_var_hours},
        {.id = timer_var_minutes},
        {.id = timer_var_seconds},
    },
    .box_w = geo::kUpperLine.width,
    .box_h = geo::kUpperLine.height,
    .text_colour = 0x080808,
    .background_colour = 0x000000,
    .highlight_colour = 0xFFFFFF,
    .font = "Quartz",
    .font_weight = 400,
    .char_set = 1,
    .draw_flags = 0x25, // centred both ways on a single line
    .char_count = 8,
    .highlights = timer_time_highlights,
    .callback = timer_time_cb,
};
static ElementHeader* const timer_readout_children[] = {&timer_time.head, nullptr};

// Lower line; its second variable (604) is not read by the callback.
static StringElement timer_readout = {
    .head = {
        .kind = kString,
        .bitmap = -1,
        .position = {geo::kLowerLine.x, geo::kLowerLine.y},
        .pivot = {0, 0},
        .gauge = &timer_header,
        .children = timer_readout_children,
        .failures = timer_line_failures,
        .image_flags = kImageTransparent | kImageErase | kImageBright,
        .special_flags = 0,
    },
    .sources = {
        {.id = timer_var_volts},
        {.id = timer_var_counted},
        {.id = kNoVariable},
    },
    .box_w = geo::kLowerLine.width,
    .box_h = geo::kLowerLine.height,
    .text_colour = 0x080808,
    .background_colour = 0x000000,
    .highlight_colour = 0xFFFFFF,
    .font = "Quartz",
    .font_weight = 400,
    .char_set = 1,
    .draw_flags = 0x25, // centred both ways on a single line
    .char_count = 8,
    .highlights = timer_readout_highlights,
    .callback = timer_readout_cb,
};
static ElementHeader* const timer_root_children[] = {&timer_readout.head, nullptr};

// Root: the face.
static StaticElement timer_face = {
    .head = {
        .kind = kStaticImage,
        .bitmap = timer_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &timer_header,
        .children = timer_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
};
static void* const timer_elements[] = {&timer_face, nullptr};

// --- Mouse rectangles ----------------------------------------------------------------
static MouseRect timer_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB16, .flags = 0, .event = 0, .function = nullptr},
    // right half of the hour digits
    {.kind = kMouseChild, .box = {geo::kHoursRight.x, geo::kHoursRight.y, geo::kHoursRight.width, geo::kHoursRight.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = 0, .function = timer_hours_right_mf},
    // left half of the hour digits
    {.kind = kMouseChild, .box = {geo::kHoursLeft.x, geo::kHoursLeft.y, geo::kHoursLeft.width, geo::kHoursLeft.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = 0, .function = timer_hours_left_mf},
    // right half of the minute digits
    {.kind = kMouseChild, .box = {geo::kMinutesRight.x, geo::kMinutesRight.y, geo::kMinutesRight.width, geo::kMinutesRight.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = 0, .function = timer_minutes_right_mf},
    // left half of the minute digits
    {.kind = kMouseChild, .box = {geo::kMinutesLeft.x, geo::kMinutesLeft.y, geo::kMinutesLeft.width, geo::kMinutesLeft.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = 0, .function = timer_minutes_left_mf},
    // the second digits
    {.kind = kMouseChild, .box = {geo::kSeconds.x, geo::kSeconds.y, geo::kSeconds.width, geo::kSeconds.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = 0, .function = timer_seconds_mf},
    // the lower line
    {.kind = kMouseParent, .box = {geo::kLowerLine.x, geo::kLowerLine.y, geo::kLowerLine.width, geo::kLowerLine.height}, .cursor = -1, .help_id = 0xAB60, .flags = 0, .event = 0, .function = nullptr},
    // its right half
    {.kind = kMouseChild, .box = {geo::kLowerLine.width / 2, 0, geo::kLowerLine.width / 2, geo::kLowerLine.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle, .event = timer_event_readout_right, .function = nullptr},
    // its left half
    {.kind = kMouseChild, .box = {0, 0, geo::kLowerLine.width / 2, geo::kLowerLine.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle, .event = timer_event_readout_left, .function = nullptr},
    kMouseRowEndParent, // closes the lower line
    // left button, RST
    {.kind = kMouseChild, .box = {geo::kReset.x, geo::kReset.y, geo::kReset.width, geo::kReset.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = 0, .function = timer_reset_mf},
    // bottom button, MODE
    {.kind = kMouseChild, .box = {geo::kMode.x, geo::kMode.y, geo::kMode.width, geo::kMode.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = 0, .function = timer_mode_mf},
    // right button, ST/SP
    {.kind = kMouseChild, .box = {geo::kStartStop.x, geo::kStartStop.y, geo::kStartStop.width, geo::kStartStop.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = 0, .function = timer_start_stop_mf},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header --------------------------------------------------------------------------
GaugeHeader timer_header = {
    .version = kVersion700,
    .name = "Timer",
    .elements = timer_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = timer_mouse,
    .callback = timer_gauge_cb,
    .parameters = nullptr,
};

} // namespace vandor
