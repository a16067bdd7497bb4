// "Flaps": wing flap selector. A handle slides down the slot from UP to FULL
// (host variable 328) beside an arrow pointer (329); the gauge's upper and
// lower halves send the host's flap key events. Records only.
#include "gauges/engine/flaps_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = flaps_geometry;  // bitmaps and points, shared with the artwork

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    flaps_bmp_face = geo::kFace.id,     // face, UP to FULL from top to bottom
    flaps_bmp_handle = geo::kHandle.id, // handle
    flaps_bmp_arrow = geo::kArrow.id,   // arrow pointer
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    flaps_var_handle = 328,  // flap handle, 0 UP to 16384 FULL
    flaps_var_pointer = 329, // flap position on the arrow pointer, 0 UP to 16384 FULL
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    flaps_event_up = 0x100DF,   // upper half: towards UP
    flaps_event_down = 0x100DE, // lower half: towards FULL
};

// --- Elements, drawn 1 to 3 ------------------------------------------------------
// 25/8192 pixels per unit: 16384 moves handle and pointer geo::kTravel (50)
// pixels down from UP, the slot's whole travel.
// 3: arrow pointer, variable 329.
static SliderElement flaps_arrow = {
    .head = {
        .kind = kSlider,
        .bitmap = flaps_bmp_arrow,
        .position = {geo::kArrowAt.x, geo::kArrowAt.y},
        .pivot = {0, 0},
        .gauge = &flaps_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 0},
    .y = {.source = {.id = flaps_var_pointer}, .scale = geo::kTravel / 16384.0},
};
static ElementHeader* const flaps_handle_children[] = {&flaps_arrow.head, nullptr};

// 2: handle, variable 328.
static SliderElement flaps_handle = {
    .head = {
        .kind = kSlider,
        .bitmap = flaps_bmp_handle,
        .position = {geo::kHandleAt.x, geo::kHandleAt.y},
        .pivot = {0, 0},
        .gauge = &flaps_header,
        .children = flaps_handle_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 0},
    .y = {.source = {.id = flaps_var_handle}, .scale = geo::kTravel / 16384.0},
};
static ElementHeader* const flaps_root_children[] = {&flaps_handle.head, nullptr};

// 1: root, the face.
static StaticElement flaps_face = {
    .head = {
        .kind = kStaticImage,
        .bitmap = flaps_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &flaps_header,
        .children = flaps_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const flaps_elements[] = {&flaps_face, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
// The halves lie directly in the gauge-wide parent.
static MouseRect flaps_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB7D, .flags = 0, .event = 0, .function = nullptr},
    // upper half, towards UP
    {.kind = kMouseChild, .box = {0, 0, geo::kFace.width, geo::kFace.height / 2}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle, .event = flaps_event_up, .function = nullptr},
    // lower half, towards FULL
    {.kind = kMouseChild, .box = {0, geo::kFace.height / 2, geo::kFace.width, geo::kFace.height / 2}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle, .event = flaps_event_down, .function = nullptr},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader flaps_header = {
    .version = kVersion700,
    .name = "Flaps",
    .elements = flaps_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 33,
    .mouse = flaps_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
