// "Vertical_Trim": elevator trim wheel and pointer. The wheel's ridges and the
// pointer follow the elevator trim angle (host variable 783, radians); clicks
// on the wheel's halves send a new absolute trim position (key event 0x100AA).
#include <cmath>

#include "gauges/engine/vertical_trim_geometry.h"
#include "module/gauges.h"
#include "module/host_lookup.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = vertical_trim_geometry;  // bitmaps and points, shared with the artwork

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    vertical_trim_var_angle = 783, // elevator trim angle, radians
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    vertical_trim_event_set = 0x100AA, // set the elevator trim, value -16383 to 16383 (+-20 degrees)
};

// --- Callbacks -----------------------------------------------------------------
// Wheel: six pictures per 5 degrees of trim, running against the trim (v is
// subtracted). 9/pi keeps the dividend positive for every reachable angle (so
// the result lies in [0, 6)) and fixes picture 4.9684 at zero trim.
static double GAUGE_CALL elevator_trim_wheel_cb(IconElement* element) {
    const double v = element->source.value.number;
    return std::fmod(2.864788975654116 - v, 0.08726646259971647) * 68.75493541569878;
}

// The new elevator trim position, sent as key event 0x100AA. Key-event units:
// +-16383 is +-20 degrees (147447/pi units per radian). A step is 32 units,
// or 320 while the action's flags carry the repeat bit. The sum is held within
// +-16383 while still a double and only then made an integer, so that no host
// angle, however far off the scale, can overflow the conversion; a reading
// that is not a number counts as 0.
static std::int32_t elevator_trim_step(std::uint32_t flags, std::int32_t direction) {
    constexpr double units_per_radian = 46933.83778814138;
    constexpr double limit = 16383;
    double current = std::trunc(lookup_number(vertical_trim_var_angle) * units_per_radian);
    if (std::isnan(current)) current = 0;
    const std::int32_t amount = direction * ((flags & kMouseRepeat) != 0 ? 320 : 32);
    double position = current + amount;
    if (position > limit) position = limit;
    else if (position < -limit) position = -limit;
    panel().trigger_key_event(vertical_trim_event_set, static_cast<std::int32_t>(position));
    return 0;
}

// Upper half of the wheel: towards NOSE DOWN.
static std::int32_t GAUGE_CALL elevator_trim_upper_mf(PixelPoint*, std::uint32_t flags) {
    elevator_trim_step(flags, -1);
    return 0;
}

// Lower half of the wheel: towards NOSE UP.
static std::int32_t GAUGE_CALL elevator_trim_lower_mf(PixelPoint*, std::uint32_t flags) {
    elevator_trim_step(flags, +1);
    return 0;
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    vertical_trim_bmp_face = geo::kFace.id,       // face, NOSE DOWN at the top, NOSE UP below
    vertical_trim_bmp_overlay = geo::kCover.id,   // face overlay
    vertical_trim_bmp_pointer = geo::kPointer.id, // pointer
    vertical_trim_bmp_wheel = geo::kWheel.id,     // wheel, geo::kWheelPictures phases
};

// --- Elements, drawn 1 to 4 ------------------------------------------------------
// 4: face overlay.
static StaticElement vertical_trim_overlay = {
    .head = {
        .kind = kStaticImage,
        .bitmap = vertical_trim_bmp_overlay,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &vertical_trim_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const vertical_trim_pointer_children[] = {&vertical_trim_overlay.head, nullptr};

// 3: pointer, 1.525 pixels per degree downward (274.5/pi per radian); the x
// scale (135/pi) has no variable.
static SliderElement vertical_trim_pointer = {
    .head = {
        .kind = kSlider,
        .bitmap = vertical_trim_bmp_pointer,
        .position = {geo::kPointerRest.x, geo::kPointerRest.y},
        .pivot = {0, 0},
        .gauge = &vertical_trim_header,
        .children = vertical_trim_pointer_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = kNoVariable}, .scale = 42.97183463481174},
    .y = {.source = {.id = vertical_trim_var_angle}, .scale = 87.37606375745054},
};
static ElementHeader* const vertical_trim_wheel_children[] = {&vertical_trim_pointer.head, nullptr};

// 2: wheel, variable 783 as a picture number.
static IconElement vertical_trim_wheel = {
    .head = {
        .kind = kIcon,
        .bitmap = vertical_trim_bmp_wheel,
        .position = {geo::kWheelAt.x, geo::kWheelAt.y},
        .pivot = {0, 0},
        .gauge = &vertical_trim_header,
        .children = vertical_trim_wheel_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .source = {.id = vertical_trim_var_angle},
    .icon_scale = 1.0,
    .image_count = 6,
    .callback = elevator_trim_wheel_cb,
};
static ElementHeader* const vertical_trim_root_children[] = {&vertical_trim_wheel.head, nullptr};

// 1: root, the face.
static StaticElement vertical_trim_face = {
    .head = {
        .kind = kStaticImage,
        .bitmap = vertical_trim_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &vertical_trim_header,
        .children = vertical_trim_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const vertical_trim_elements[] = {&vertical_trim_face, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect vertical_trim_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB53, .flags = 0, .event = 0, .function = nullptr},
    // the wheel
    {.kind = kMouseParent, .box = {geo::kWheelBox.x, geo::kWheelBox.y, geo::kWheelBox.width, geo::kWheelBox.height}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    // upper half, NOSE DOWN
    {.kind = kMouseChild, .box = {0, 0, geo::kWheelBox.width, geo::kWheelBox.height / 2}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = 0, .function = elevator_trim_upper_mf},
    // lower half, NOSE UP
    {.kind = kMouseChild, .box = {0, geo::kWheelBox.height / 2, geo::kWheelBox.width, geo::kWheelBox.height / 2}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = 0, .function = elevator_trim_lower_mf},
    kMouseRowEndParent, // closes the wheel
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader vertical_trim_header = {
    .version = kVersion700,
    .name = "Vertical_Trim",
    .elements = vertical_trim_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = vertical_trim_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
