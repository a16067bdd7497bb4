// "Cowl_Flaps": cowl flap control. A knob slides up towards OPEN as the cowl
// flaps open (host variable 362, a fraction 0 to 1); the halves of its travel
// send the host's cowl flap key events. Records only.
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    cowl_flaps_bmp_face = 1490, // 100 x 220 face, OPEN at the top, CLOSED below
    cowl_flaps_bmp_knob = 2000, // 60 x 46 knob
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    cowl_flaps_var_position = 362, // cowl flap opening, fraction 0 (closed) to 1 (open)
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    cowl_flaps_event_open = 0x102C3,  // upper half: towards OPEN
    cowl_flaps_event_close = 0x102C4, // lower half: towards CLOSED
};

// --- Elements, drawn 1 to 2 ------------------------------------------------------
// 2: knob, at (0, 151) closed and 134 pixels higher, at (0, 17), fully open.
static SliderElement cowl_flaps_knob = {
    .head = {
        .kind = kSlider,
        .bitmap = cowl_flaps_bmp_knob,
        .position = {0, 151},
        .pivot = {0, 0},
        .gauge = &cowl_flaps_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = -60},
    .y = {.source = {.id = cowl_flaps_var_position}, .scale = -134},
};
static ElementHeader* const cowl_flaps_root_children[] = {&cowl_flaps_knob.head, nullptr};

// 1: root, the face.
static StaticElement cowl_flaps_face = {
    .head = {
        .kind = kStaticImage,
        .bitmap = cowl_flaps_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &cowl_flaps_header,
        .children = cowl_flaps_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const cowl_flaps_elements[] = {&cowl_flaps_face, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static const MouseRect cowl_flaps_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB17, .flags = 0, .event = 0, .function = nullptr},
    // the knob's travel
    {.kind = kMouseParent, .box = {0, 17, 60, 188}, .cursor = -1, .help_id = 0xAB17, .flags = 0, .event = 0, .function = nullptr},
    // upper half, towards OPEN
    {.kind = kMouseChild, .box = {0, 0, 60, 94}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = cowl_flaps_event_open, .function = nullptr},
    // lower half, towards CLOSED
    {.kind = kMouseChild, .box = {0, 94, 60, 94}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = cowl_flaps_event_close, .function = nullptr},
    kMouseRowEndParent, // closes the knob's travel
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader cowl_flaps_header = {
    .version = kVersion700,
    .name = "Cowl_Flaps",
    .elements = cowl_flaps_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = cowl_flaps_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
