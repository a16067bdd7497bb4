// "Cowl_Flaps": cowl flap control. A knob slides up towards OPEN as the cowl
// flaps open (host variable 362, a fraction 0 to 1); the halves of its travel
// send the host's cowl flap key events. Records only.
#include "gauges/engine/cowl_flaps_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = cowl_flaps_geometry;  // bitmaps, points and boxes, shared with the artwork

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    cowl_flaps_bmp_face = geo::kFace.id, // face, OPEN at the top, CLOSED below
    cowl_flaps_bmp_knob = geo::kKnob.id, // knob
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
// 2: knob, at geo::kKnobClosed closed and geo::kKnobTravel pixels higher, at
// geo::kKnobOpen, fully open.
static SliderElement cowl_flaps_knob = {
    .head = {
        .kind = kSlider,
        .bitmap = cowl_flaps_bmp_knob,
        .position = {geo::kKnobClosed.x, geo::kKnobClosed.y},
        .pivot = {0, 0},
        .gauge = &cowl_flaps_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = -60},
    .y = {.source = {.id = cowl_flaps_var_position}, .scale = -geo::kKnobTravel},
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
static MouseRect cowl_flaps_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB17, .flags = 0, .event = 0, .function = nullptr},
    // the knob's travel
    {.kind = kMouseParent, .box = {geo::kTravelBox.x, geo::kTravelBox.y, geo::kTravelBox.width, geo::kTravelBox.height}, .cursor = -1, .help_id = 0xAB17, .flags = 0, .event = 0, .function = nullptr},
    // upper half, towards OPEN
    {.kind = kMouseChild, .box = {0, 0, geo::kTravelBox.width, geo::kTravelBox.height / 2}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = cowl_flaps_event_open, .function = nullptr},
    // lower half, towards CLOSED
    {.kind = kMouseChild, .box = {0, geo::kTravelBox.height / 2, geo::kTravelBox.width, geo::kTravelBox.height / 2}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = cowl_flaps_event_close, .function = nullptr},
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
