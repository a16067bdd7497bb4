// "Thrust_Controls": throttle, propeller and mixture knobs. Each knob follows
// its host lever (variables 128, 129, 130, 0 to 16384); pressing or dragging in
// a knob's column sends that lever an absolute position from the pointer's height.
#include <cmath>
#include <cstdint>

#include "gauges/engine/thrust_controls_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = thrust_controls_geometry;  // bitmaps and boxes, shared with the artwork

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    thrust_controls_var_throttle = 128,  // throttle lever, 0 to 16384
    thrust_controls_var_propeller = 129, // propeller lever, 0 to 16384
    thrust_controls_var_mixture = 130,   // mixture lever, 0 to 16384
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    thrust_controls_event_throttle = 0x100A1,  // set the throttle lever, value 0 to 16384
    thrust_controls_event_propeller = 0x100E7, // set the propeller lever, value 0 to 16384
    thrust_controls_event_mixture = 0x100ED,   // set the mixture lever, value 0 to 16384
};

// The header that the host passed to the gauge callback last: the levers read
// their column height from its mouse rectangle list. Null until the first
// call; every instance leads to the same list, so the last call may win.
static GaugeHeader* thrust_controls_header = nullptr;

// --- Callbacks -------------------------------------------------------------------
// Every service code: keep the header.
static void GAUGE_CALL thrust_controls_gauge_cb(GaugeHeader* gauge, std::int32_t, HostWord) {
    thrust_controls_header = gauge;
}

// A lever position from the pointer's height y within a column of height H
// (row 1 of the list, the throttle's, read at every call; 80 pixels): the top
// edge 16384, the bottom edge 0, truncated toward zero and not limited to that
// range. Only the conversion to 32 bits is bounded: a pointer reported far
// outside the column gives the nearest 32-bit value instead of an undefined
// conversion. Without a header, or with a column of no height, no position
// can be measured and nothing is sent.
static void thrust_lever_send(std::uint32_t event, const PixelPoint* point) {
    if (thrust_controls_header == nullptr || thrust_controls_header->mouse == nullptr) return;
    const double height = thrust_controls_header->mouse[1].box.h;
    if (!(height > 0)) return;
    double value = std::trunc((1.0 - point->y / height) * 16384.0);
    if (value > INT32_MAX) value = INT32_MAX;
    else if (value < INT32_MIN) value = INT32_MIN;
    panel().trigger_key_event(event, static_cast<std::int32_t>(value));
}

// The three columns; the mouse flags are not read.
static std::int32_t GAUGE_CALL throttle_lever_mf(PixelPoint* point, std::uint32_t) {
    thrust_lever_send(thrust_controls_event_throttle, point);
    return 0;
}

static std::int32_t GAUGE_CALL propeller_lever_mf(PixelPoint* point, std::uint32_t) {
    thrust_lever_send(thrust_controls_event_propeller, point);
    return 0;
}

static std::int32_t GAUGE_CALL mixture_lever_mf(PixelPoint* point, std::uint32_t) {
    thrust_lever_send(thrust_controls_event_mixture, point);
    return 0;
}

// --- Bitmaps (resources of the module) ---------------------------------------------
enum : std::int32_t {
    thrust_controls_bmp_quadrant = geo::kQuadrant.id,   // face with the three columns
    thrust_controls_bmp_mixture = geo::kMixture.id,     // mixture knob
    thrust_controls_bmp_propeller = geo::kPropeller.id, // propeller knob
    thrust_controls_bmp_throttle = geo::kThrottle.id,   // throttle knob
};

// Knob travel: geo::kTravel (50) pixels up for a lever at 16384 (-25/8192
// pixels per unit).
constexpr double thrust_controls_knob_scale = -geo::kTravel / 16384.0;

// --- Elements: the quadrant, then its three knobs ------------------------------------
// Knobs, left to right; each moves up from y geo::kKnobRest with its lever.
static SliderElement thrust_controls_throttle = {
    .head = {
        .kind = kSlider,
        .bitmap = thrust_controls_bmp_throttle,
        .position = {geo::kThrottleColumn.x, geo::kKnobRest},
        .pivot = {0, 0},
        .gauge = &thrust_controls_gauge_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 1.0},
    .y = {.source = {.id = thrust_controls_var_throttle}, .scale = thrust_controls_knob_scale},
};

static SliderElement thrust_controls_propeller = {
    .head = {
        .kind = kSlider,
        .bitmap = thrust_controls_bmp_propeller,
        .position = {geo::kPropellerColumn.x, geo::kKnobRest},
        .pivot = {0, 0},
        .gauge = &thrust_controls_gauge_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 1.0},
    .y = {.source = {.id = thrust_controls_var_propeller}, .scale = thrust_controls_knob_scale},
};

static SliderElement thrust_controls_mixture = {
    .head = {
        .kind = kSlider,
        .bitmap = thrust_controls_bmp_mixture,
        .position = {geo::kMixtureColumn.x, geo::kKnobRest},
        .pivot = {0, 0},
        .gauge = &thrust_controls_gauge_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 1.0},
    .y = {.source = {.id = thrust_controls_var_mixture}, .scale = thrust_controls_knob_scale},
};
static ElementHeader* const thrust_controls_root_children[] = {
    &thrust_controls_throttle.head,
    &thrust_controls_propeller.head,
    &thrust_controls_mixture.head,
    nullptr,
};

// Root: the quadrant face.
static StaticElement thrust_controls_quadrant = {
    .head = {
        .kind = kStaticImage,
        .bitmap = thrust_controls_bmp_quadrant,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &thrust_controls_gauge_header,
        .children = thrust_controls_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const thrust_controls_elements[] = {&thrust_controls_quadrant, nullptr};

// --- Mouse rectangles ----------------------------------------------------------------
// The levers' flags (0x20800000) select the press and the drag.
static MouseRect thrust_controls_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    // throttle column; its height is every lever's divisor
    {.kind = kMouseParent, .box = {geo::kThrottleColumn.x, geo::kThrottleColumn.y, geo::kThrottleColumn.width, geo::kThrottleColumn.height}, .cursor = -1, .help_id = 0xAB6C, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseChild, .box = {0, 0, geo::kThrottleColumn.width, geo::kThrottleColumn.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle | kMouseLeftDrag, .event = 0, .function = throttle_lever_mf},
    kMouseRowEndParent, // closes the throttle column
    // propeller column
    {.kind = kMouseParent, .box = {geo::kPropellerColumn.x, geo::kPropellerColumn.y, geo::kPropellerColumn.width, geo::kPropellerColumn.height}, .cursor = -1, .help_id = 0xAB6A, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseChild, .box = {0, 0, geo::kPropellerColumn.width, geo::kPropellerColumn.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle | kMouseLeftDrag, .event = 0, .function = propeller_lever_mf},
    kMouseRowEndParent, // closes the propeller column
    // mixture column
    {.kind = kMouseParent, .box = {geo::kMixtureColumn.x, geo::kMixtureColumn.y, geo::kMixtureColumn.width, geo::kMixtureColumn.height}, .cursor = -1, .help_id = 0xAB6B, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseChild, .box = {0, 0, geo::kMixtureColumn.width, geo::kMixtureColumn.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle | kMouseLeftDrag, .event = 0, .function = mixture_lever_mf},
    kMouseRowEndParent, // closes the mixture column
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header --------------------------------------------------------------------------
GaugeHeader thrust_controls_gauge_header = {
    .version = kVersion700,
    .name = "Thrust_Controls",
    .elements = thrust_controls_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 123,
    .mouse = thrust_controls_mouse,
    .callback = thrust_controls_gauge_cb,
    .parameters = nullptr,
};

} // namespace vandor
