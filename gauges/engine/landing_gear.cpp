// "Landing_Gear": gear lever and gear lights. The lever follows the host's
// gear handle (host variable 331); the amber and green lights are computed
// from the three legs (332 to 334) and each has a press-to-test.
#include <cstdint>

#include "gauges/engine/landing_gear_geometry.h"
#include "module/gauges.h"
#include "module/host_lookup.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = landing_gear_geometry;  // bitmaps and boxes, shared with the artwork

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    landing_gear_var_handle = 331,     // gear handle, down from 16383
    landing_gear_var_leg_first = 332,  // first leg, 0 retracted to 16383 extended
    landing_gear_var_leg_second = 333, // second leg, as the first
    landing_gear_var_leg_third = 334,  // third leg, as the first
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    landing_gear_event_up = 0x1021F,   // upper half of the lever: GEAR UP
    landing_gear_event_down = 0x10220, // lower half of the lever: GEAR DOWN
};

// Press-to-test counters of the amber and the green light: 18 after a click,
// then one less at each update of the light, which stays lit while the count
// is above 1. Module-wide, shared by every instance; start at 0.
static std::int32_t gear_unsafe_test_count = 0;
static std::int32_t gear_locked_test_count = 0;

// A leg's position: 0 retracted, 16383 extended; the handle is down at 16383.
constexpr double gear_extended = 16383;

// --- Callbacks -----------------------------------------------------------------
// True while a press-to-test runs, counting one update down. The count rests
// at 1 once run down and never goes below it.
static bool gear_test_running(std::int32_t& count) {
    if (count <= 1) return false;
    --count;
    return true;
}

// The three legs, read afresh through lookup_var.
static void gear_read_legs(double (&legs)[3]) {
    legs[0] = lookup_number(landing_gear_var_leg_first);
    legs[1] = lookup_number(landing_gear_var_leg_second);
    legs[2] = lookup_number(landing_gear_var_leg_third);
}

// Amber light, gear in transit: lit (0) while any leg lies strictly between
// retracted and extended, else dark (-1: the unlit light of the panel shows).
// The element (no source variable) is not read.
static double GAUGE_CALL gear_unsafe_light_cb(IconElement*) {
    if (gear_test_running(gear_unsafe_test_count)) return 0.0;
    double legs[3];
    gear_read_legs(legs);
    for (const double leg : legs) {
        if (leg > 0 && leg < gear_extended) return 0.0;
    }
    return -1.0;
}

// Green light, gear down and locked: lit (0) when every leg is at 16383 or
// more, else dark (-1). The element is not read.
static double GAUGE_CALL gear_locked_light_cb(IconElement*) {
    if (gear_test_running(gear_locked_test_count)) return 0.0;
    double legs[3];
    gear_read_legs(legs);
    for (const double leg : legs) {
        if (leg < gear_extended) return -1.0;
    }
    return 0.0;
}

// Lever: image 0 (up) below 16383, image 1 (down) from 16383 on.
static double GAUGE_CALL gear_lever_cb(IconElement* element) {
    return element->source.value.number < gear_extended ? 0.0 : 1.0;
}

// A click on a light (re)starts its test; point and flags are not read.
static std::int32_t GAUGE_CALL gear_unsafe_test_mf(PixelPoint*, std::uint32_t) {
    gear_unsafe_test_count = 18;
    return 0;
}

static std::int32_t GAUGE_CALL gear_locked_test_mf(PixelPoint*, std::uint32_t) {
    gear_locked_test_count = 18;
    return 0;
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    landing_gear_bmp_panel = geo::kPanel.id,    // panel, both lights unlit
    landing_gear_bmp_lever = geo::kLeverUp.id,  // lever up; geo::kLeverDown lever down
    landing_gear_bmp_locked = geo::kLocked.id,  // green light lit
    landing_gear_bmp_unsafe = geo::kUnsafe.id,  // amber light lit
};

// --- Lookup tables ---------------------------------------------------------------
// Shared by both lights: failure system 20 (key -> action).
static FailureRow landing_gear_light_failures[] = {
    {.key = 20, .action = 3},
    kFailureEnd,
};

// --- Elements: the panel, then its three children in this order ------------------
// 4: lever, variable 331.
static IconElement landing_gear_lever = {
    .head = {
        .kind = kIcon,
        .bitmap = landing_gear_bmp_lever,
        .position = {geo::kLever.x, geo::kLever.y},
        .pivot = {0, 0},
        .gauge = &landing_gear_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
    .source = {.id = landing_gear_var_handle},
    .icon_scale = 1.0,
    .image_count = 2,
    .callback = gear_lever_cb,
};

// 3: green light, GEAR LOCKED.
static IconElement landing_gear_locked_light = {
    .head = {
        .kind = kIcon,
        .bitmap = landing_gear_bmp_locked,
        .position = {geo::kLockedLight.x, geo::kLockedLight.y},
        .pivot = {0, 0},
        .gauge = &landing_gear_header,
        .children = nullptr,
        .failures = landing_gear_light_failures,
        .image_flags = kImageTransparent | kImageErase | kImageBright,
        .special_flags = 0,
    },
    .source = {.id = kNoVariable},
    .icon_scale = 1.0,
    .image_count = 1,
    .callback = gear_locked_light_cb,
};

// 2: amber light, GEAR UNSAFE.
static IconElement landing_gear_unsafe_light = {
    .head = {
        .kind = kIcon,
        .bitmap = landing_gear_bmp_unsafe,
        .position = {geo::kUnsafeLight.x, geo::kUnsafeLight.y},
        .pivot = {0, 0},
        .gauge = &landing_gear_header,
        .children = nullptr,
        .failures = landing_gear_light_failures,
        .image_flags = kImageTransparent | kImageErase | kImageBright,
        .special_flags = 0,
    },
    .source = {.id = kNoVariable},
    .icon_scale = 1.0,
    .image_count = 1,
    .callback = gear_unsafe_light_cb,
};
static ElementHeader* const landing_gear_root_children[] = {
    &landing_gear_unsafe_light.head,
    &landing_gear_locked_light.head,
    &landing_gear_lever.head,
    nullptr,
};

// 1: root, the panel.
static StaticElement landing_gear_panel = {
    .head = {
        .kind = kStaticImage,
        .bitmap = landing_gear_bmp_panel,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &landing_gear_header,
        .children = landing_gear_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const landing_gear_elements[] = {&landing_gear_panel, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect landing_gear_mouse[] = {
    // the whole gauge, without a help id of its own
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0, .flags = 0, .event = 0, .function = nullptr},
    // the lever
    {.kind = kMouseParent, .box = {geo::kLever.x, geo::kLever.y, geo::kLever.width, geo::kLever.height}, .cursor = -1, .help_id = 0xAB30, .flags = 0, .event = 0, .function = nullptr},
    // upper half, GEAR UP
    {.kind = kMouseChild, .box = {0, 0, geo::kLever.width, geo::kLever.height / 2}, .cursor = 1, .help_id = 0, .flags = kMouseLeftSingle, .event = landing_gear_event_up, .function = nullptr},
    // lower half, GEAR DOWN
    {.kind = kMouseChild, .box = {0, geo::kLever.height / 2, geo::kLever.width, geo::kLever.height / 2}, .cursor = 2, .help_id = 0, .flags = kMouseLeftSingle, .event = landing_gear_event_down, .function = nullptr},
    kMouseRowEndParent, // closes the lever
    // the amber light
    {.kind = kMouseParent, .box = {geo::kUnsafeLight.x, geo::kUnsafeLight.y, geo::kUnsafeLight.width, geo::kUnsafeLight.height}, .cursor = -1, .help_id = 0xAB31, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseChild, .box = {0, 0, geo::kUnsafeLight.width, geo::kUnsafeLight.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = 0, .function = gear_unsafe_test_mf},
    kMouseRowEndParent, // closes the amber light
    // the green light
    {.kind = kMouseParent, .box = {geo::kLockedLight.x, geo::kLockedLight.y, geo::kLockedLight.width, geo::kLockedLight.height}, .cursor = -1, .help_id = 0xAB31, .flags = 0, .event = 0, .function = nullptr},
    {.kind = kMouseChild, .box = {0, 0, geo::kLockedLight.width, geo::kLockedLight.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle | kMouseRepeat, .event = 0, .function = gear_locked_test_mf},
    kMouseRowEndParent, // closes the green light
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader landing_gear_header = {
    .version = kVersion700,
    .name = "Landing_Gear",
    .elements = landing_gear_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = landing_gear_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
