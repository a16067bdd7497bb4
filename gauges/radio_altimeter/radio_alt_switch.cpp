// "Radio_Alt_Switch": the radio altimeter's power switch. One click toggles
// the module-wide power flag, which every "Radio_Alt" instance and the voice
// callouts read; the switch shows picture 200 (on) over 190 (off).
#include "gauges/radio_altimeter/radio_altimeter.h"
#include "gauges/radio_altimeter/radio_alt_switch_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = radio_alt_switch_geometry;  // bitmaps and the mouse box, shared with the artwork

// --- Callbacks ---------------------------------------------------------------------
// Icon over the off picture: 1.0 (a one-image icon shows its image) while
// powered, -1.0 (not drawn) while off.
// The element is not read.
static double GAUGE_CALL radio_alt_switch_cb(IconElement*) { return radio_alt_power ? 1.0 : -1.0; }

// Any click on the switch toggles the power; point and flags are not read.
static std::int32_t GAUGE_CALL radio_alt_switch_mf(PixelPoint*, std::uint32_t) {
    radio_alt_power = radio_alt_power == 0 ? 1 : 0;
    return 0;
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    radio_alt_switch_bmp_off = geo::kOff.id, // the switch off
    radio_alt_switch_bmp_on = geo::kOn.id,   // the switch on
};

// --- Elements, drawn 1 to 2 ------------------------------------------------------
// 2: the on picture, shown while powered.
static IconElement radio_alt_switch_on = {
    .head = {
        .kind = kIcon,
        .bitmap = radio_alt_switch_bmp_on,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &radio_alt_switch_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .source = {.id = kNoVariable},
    .icon_scale = 1.0,
    .image_count = 1,
    .callback = radio_alt_switch_cb,
};
static ElementHeader* const radio_alt_switch_off_children[] = {&radio_alt_switch_on.head, nullptr};

// 1: root, the switch off.
static StaticElement radio_alt_switch_off = {
    .head = {
        .kind = kStaticImage,
        .bitmap = radio_alt_switch_bmp_off,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &radio_alt_switch_header,
        .children = radio_alt_switch_off_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const radio_alt_switch_elements[] = {&radio_alt_switch_off, nullptr};

// --- Mouse rectangles ----------------------------------------------------------
static MouseRect radio_alt_switch_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    // the switch
    {.kind = kMouseChild, .box = {geo::kSwitch.x, geo::kSwitch.y, geo::kSwitch.width, geo::kSwitch.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = 0, .function = radio_alt_switch_mf},
    kMouseRowEndParent,
    kMouseRowEnd,
};

// --- Header --------------------------------------------------------------------
GaugeHeader radio_alt_switch_header = {
    .version = kVersion700,
    .name = "Radio_Alt_Switch",
    .elements = radio_alt_switch_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 30,
    .mouse = radio_alt_switch_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
