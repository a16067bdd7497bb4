// "Turn Coordinator": a miniature aircraft banks with the rate of turn (host
// variable 70, in 256ths of its table's unit), an inclinometer ball rides a
// parabola in its tube (69), and a flag shows in its window above 20 (753).
#include <iterator>

#include "gauges/flight/turn_coordinator_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = turn_coordinator_geometry;  // bitmaps, points and boxes, shared with the artwork

// --- Callbacks -----------------------------------------------------------------
// Ball, y axis: the square of its source value (variable 69). With the x scale
// 15/64 and the y scale -3/16384 the ball's offset from rest satisfies
// y = -x * x / 300: it rises along the tube's curve either way.
static double GAUGE_CALL turn_ball_lift_cb(SliderElement* element) {
    const double v = element->y.source.value.number;
    return v * v;
}

// Aircraft: variable 70 comes in 256ths of the table's unit.
static double GAUGE_CALL turn_rate_cb(NeedleElement* element) { return element->source.value.number * 0.00390625; }

// Flag window: the icon is the window with the flag out of view, over the
// background's flag in view. Shown (1.0) at 20 or less, not drawn (-1.0) above,
// so that the flag shows while variable 753 is above 20.
static double GAUGE_CALL turn_flag_cb(IconElement* element) {
    return element->source.value.number <= 20.0 ? 1.0 : -1.0;
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    turn_bmp_background = geo::kFace.id,   // face, tube, flag window with the flag in view
    turn_bmp_aircraft = geo::kAircraft.id, // wings vertical, fin to the right; pivot geo::kAircraftPivot
    turn_bmp_ball = geo::kBall.id,         // inclinometer ball
    turn_bmp_lines = geo::kLines.id,       // the tube's centre lines, black elsewhere
    turn_bmp_flag = geo::kFlag.id,         // the flag window with the flag out of view
    turn_bmp_bezel = geo::kBezel.id,       // black inside the glass
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    turn_var_ball = 69,  // inclinometer ball position, both axes of the ball
    turn_var_rate = 70,  // rate of turn, 256ths of the table's unit (4.5: 45 deg bank)
    turn_var_flag = 753, // flag window: empty at 20 or less, flag in view above
};

// --- Lookup tables ---------------------------------------------------------------
// About the pivot (geo::kPivot) rows 2 and 3 lie 45 deg either side of straight up:
// 0 is wings level, +-4.5 a 45 deg bank, and the end rows repeat their
// neighbours' points so that the symbol stops there.
static NonlinearityRow turn_aircraft_table[] = {
    {.point = {geo::kLeft.at.x, geo::kLeft.at.y}, .value = -5, .angle = 0},
    {.point = {geo::kLeft.at.x, geo::kLeft.at.y}, .value = geo::kLeft.value, .angle = 0},
    {.point = {geo::kRight.at.x, geo::kRight.at.y}, .value = geo::kRight.value, .angle = 0},
    {.point = {geo::kRight.at.x, geo::kRight.at.y}, .value = 5, .angle = 0},
};

// Failure systems 18 and 20 (key -> action).
static FailureRow turn_aircraft_failures[] = {
    {.key = 18, .action = 1},
    {.key = 20, .action = 2},
    kFailureEnd,
};

// --- Elements, drawn 1 to 6 ------------------------------------------------------
// 6: bezel over everything.
static StaticElement turn_bezel = {
    .head = {
        .kind = kStaticImage,
        .bitmap = turn_bmp_bezel,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &turn_coordinator_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const turn_aircraft_children[] = {&turn_bezel.head, nullptr};

// 5: miniature aircraft, variable 70 / 256 through the table.
static NeedleElement turn_aircraft = {
    .head = {
        .kind = kNeedle,
        .bitmap = turn_bmp_aircraft,
        .position = {geo::kPivot.x, geo::kPivot.y},
        .pivot = {geo::kAircraftPivot.x, geo::kAircraftPivot.y},
        .gauge = &turn_coordinator_header,
        .children = turn_aircraft_children,
        .failures = turn_aircraft_failures,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = turn_var_rate},
    .table = turn_aircraft_table,
    .table_rows = static_cast<std::int32_t>(std::size(turn_aircraft_table)),
    .callback = turn_rate_cb,
};
static ElementHeader* const turn_flag_children[] = {&turn_aircraft.head, nullptr};

// 4: flag window, in register with the background's at geo::kFlagAt.
static IconElement turn_flag = {
    .head = {
        .kind = kIcon,
        .bitmap = turn_bmp_flag,
        .position = {geo::kFlagAt.x, geo::kFlagAt.y},
        .pivot = {0, 0},
        .gauge = &turn_coordinator_header,
        .children = turn_flag_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
    .source = {.id = turn_var_flag},
    .icon_scale = 1.0,
    .image_count = 1,
    .callback = turn_flag_cb,
};
static ElementHeader* const turn_lines_children[] = {&turn_flag.head, nullptr};

// 3: the tube's centre lines, over the ball.
static StaticElement turn_lines = {
    .head = {
        .kind = kStaticImage,
        .bitmap = turn_bmp_lines,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &turn_coordinator_header,
        .children = turn_lines_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const turn_ball_children[] = {&turn_lines.head, nullptr};

// 2: inclinometer ball, resting at the bottom of the tube; both axes read 69.
// Scales 15/64 and -3/16384 (negative y is upward).
static SliderElement turn_ball = {
    .head = {
        .kind = kSlider,
        .bitmap = turn_bmp_ball,
        .position = {geo::kBallAt.x, geo::kBallAt.y},
        .pivot = {0, 0},
        .gauge = &turn_coordinator_header,
        .children = turn_ball_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80 | kImageOption4000,
        .special_flags = 0,
    },
    .x = {.source = {.id = turn_var_ball}, .scale = 0.234375},
    .y = {.source = {.id = turn_var_ball}, .scale = -0.00018310546875},
    .callback_y = turn_ball_lift_cb,
};
static ElementHeader* const turn_root_children[] = {&turn_ball.head, nullptr};

// 1: root, the face.
static StaticElement turn_background = {
    .head = {
        .kind = kStaticImage,
        .bitmap = turn_bmp_background,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &turn_coordinator_header,
        .children = turn_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption4000,
        .special_flags = 0,
    },
};
static void* const turn_elements[] = {&turn_background, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
// Help areas only; nothing sends a key event.
static MouseRect turn_mouse[] = {
    // the whole gauge, without a help id of its own
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    // the upper 109 rows
    {.kind = kMouseParent, .box = {geo::kUpperRows.x, geo::kUpperRows.y, geo::kUpperRows.width, geo::kUpperRows.height}, .cursor = -1, .help_id = 0xAB71, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the upper rows
    // the band of rows 49 to 97
    {.kind = kMouseParent, .box = {geo::kBand.x, geo::kBand.y, geo::kBand.width, geo::kBand.height}, .cursor = -1, .help_id = 0xAB61, .flags = 0, .event = 0, .function = nullptr},
    kMouseRowEndParent, // closes the band
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader turn_coordinator_header = {
    .version = kVersion700,
    .name = "Turn Coordinator",
    .elements = turn_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = turn_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
