// "Rudder_Trim": rudder trim wheel and pointer. The wheel's ridges and the
// pointer follow the rudder trim angle (host variable 787, radians); the two
// halves of the wheel send the host's rudder trim key events.
#include <cmath>

#include "gauges/engine/rudder_trim_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = rudder_trim_geometry;  // bitmaps and points, shared with the artwork

// --- Callbacks -----------------------------------------------------------------
// Wheel: six pictures per 10/3 degrees of trim, advancing as the trim grows.
// 18/pi keeps the dividend positive for every reachable angle (so the result
// lies in [0, 6)) and fixes picture 2.9051 at zero trim; the period is stored
// as 6 / (324/pi), one unit below pi/54 in the last digit.
static double GAUGE_CALL rudder_trim_wheel_cb(IconElement* element) {
    const double v = element->source.value.number;
    return std::fmod(v + 5.729577951308232, 0.05817764173314431) * 103.13240312354819;
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    rudder_trim_bmp_face = geo::kFace.id,       // face, NOSE LEFT / NOSE RIGHT
    rudder_trim_bmp_overlay = geo::kCover.id,   // face overlay
    rudder_trim_bmp_pointer = geo::kPointer.id, // pointer
    rudder_trim_bmp_wheel = geo::kWheel.id,     // wheel, geo::kWheelPictures phases
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    rudder_trim_var_angle = 787, // rudder trim angle, radians
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    rudder_trim_event_left = 0x102E6,  // left half of the wheel: NOSE LEFT
    rudder_trim_event_right = 0x102E7, // right half of the wheel: NOSE RIGHT
};

// --- Elements, drawn 1 to 4 ------------------------------------------------------
// 4: face overlay.
static StaticElement rudder_trim_overlay = {
    .head = {
        .kind = kStaticImage,
        .bitmap = rudder_trim_bmp_overlay,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &rudder_trim_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static ElementHeader* const rudder_trim_pointer_children[] = {&rudder_trim_overlay.head, nullptr};

// 3: pointer, 4.6 pixels per degree to the right (828/pi per radian); the y
// scale (270/pi) has no variable.
static SliderElement rudder_trim_pointer = {
    .head = {
        .kind = kSlider,
        .bitmap = rudder_trim_bmp_pointer,
        .position = {geo::kPointerRest.x, geo::kPointerRest.y},
        .pivot = {0, 0},
        .gauge = &rudder_trim_header,
        .children = rudder_trim_pointer_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .x = {.source = {.id = rudder_trim_var_angle}, .scale = 263.5605857601787},
    .y = {.source = {.id = kNoVariable}, .scale = 85.94366926962348},
};
static ElementHeader* const rudder_trim_wheel_children[] = {&rudder_trim_pointer.head, nullptr};

// 2: wheel, variable 787 as a picture number.
static IconElement rudder_trim_wheel = {
    .head = {
        .kind = kIcon,
        .bitmap = rudder_trim_bmp_wheel,
        .position = {geo::kWheelBox.x, geo::kWheelBox.y},
        .pivot = {0, 0},
        .gauge = &rudder_trim_header,
        .children = rudder_trim_wheel_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .source = {.id = rudder_trim_var_angle},
    .icon_scale = 1.0,
    .image_count = 6,
    .callback = rudder_trim_wheel_cb,
};
static ElementHeader* const rudder_trim_root_children[] = {&rudder_trim_wheel.head, nullptr};

// 1: root, the face.
static StaticElement rudder_trim_face = {
    .head = {
        .kind = kStaticImage,
        .bitmap = rudder_trim_bmp_face,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &rudder_trim_header,
        .children = rudder_trim_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const rudder_trim_elements[] = {&rudder_trim_face, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect rudder_trim_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB78, .flags = 0, .event = 0, .function = nullptr},
    // the wheel
    {.kind = kMouseParent, .box = {geo::kWheelBox.x, geo::kWheelBox.y, geo::kWheelBox.width, geo::kWheelBox.height}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    // left half, NOSE LEFT
    {.kind = kMouseChild, .box = {0, 0, geo::kWheelBox.width / 2, geo::kWheelBox.height}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = rudder_trim_event_left, .function = nullptr},
    // right half, NOSE RIGHT
    {.kind = kMouseChild, .box = {geo::kWheelBox.width / 2, 0, geo::kWheelBox.width / 2, geo::kWheelBox.height}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = rudder_trim_event_right, .function = nullptr},
    kMouseRowEndParent, // closes the wheel
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader rudder_trim_header = {
    .version = kVersion700,
    .name = "Rudder_Trim",
    .elements = rudder_trim_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = rudder_trim_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
