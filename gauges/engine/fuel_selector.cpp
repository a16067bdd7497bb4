// "Fuel Selector": fuel selector placard. The handle picture follows the
// host's selector position (host variable 307, an integer: 1 BOTH, 2 LEFT,
// 3 RIGHT); clicking a position's area sends that position's key event.
#include "gauges/engine/fuel_selector_geometry.h"
#include "module/gauges.h"
#include "module/module_frame.h"

namespace vandor {

using namespace gauge;
namespace geo = fuel_selector_geometry;  // bitmaps and boxes, shared with the artwork

// --- Callbacks -----------------------------------------------------------------
// Handle: the host delivers variable 307 as a signed 32-bit integer in the
// first four bytes of the value. Picture = position - 1, and 0 (BOTH) for
// every position below LEFT. Compared before subtracting, so that the lowest
// integer cannot overflow.
static double GAUGE_CALL fuel_selector_cb(IconElement* element) {
    const std::int32_t position = element->source.value.integer;
    return position > 1 ? static_cast<double>(position) - 1.0 : 0.0;
}

// --- Bitmaps (resources of the module) -------------------------------------------
enum : std::int32_t {
    fuel_selector_bmp_placard = geo::kPlacard.id, // placard
    fuel_selector_bmp_handle = geo::kBoth.id,     // handle at BOTH; then geo::kLeft, geo::kRight
};

// --- Host variables ----------------------------------------------------------
enum : std::int32_t {
    fuel_selector_var_position = 307, // integer selector position: 1 BOTH, 2 LEFT, 3 RIGHT
};

// --- Key events --------------------------------------------------------------
enum : std::uint32_t {
    fuel_selector_event_both = 0x101A4,  // select BOTH tanks
    fuel_selector_event_left = 0x101A5,  // select the LEFT tank
    fuel_selector_event_right = 0x101A6, // select the RIGHT tank
};

// --- Elements, drawn 1 to 2 ------------------------------------------------------
// 2: handle, one picture of the whole placard area per position.
static IconElement fuel_selector_handle = {
    .head = {
        .kind = kIcon,
        .bitmap = fuel_selector_bmp_handle,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &fuel_selector_header,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase | kImageOption80,
        .special_flags = 0,
    },
    .source = {.id = fuel_selector_var_position},
    .icon_scale = 1.0,
    .image_count = 3,
    .callback = fuel_selector_cb,
};
static ElementHeader* const fuel_selector_root_children[] = {&fuel_selector_handle.head, nullptr};

// 1: root, the placard.
static StaticElement fuel_selector_placard = {
    .head = {
        .kind = kStaticImage,
        .bitmap = fuel_selector_bmp_placard,
        .position = {0, 0},
        .pivot = {0, 0},
        .gauge = &fuel_selector_header,
        .children = fuel_selector_root_children,
        .failures = nullptr,
        .image_flags = kImageTransparent | kImageErase,
        .special_flags = 0,
    },
};
static void* const fuel_selector_elements[] = {&fuel_selector_placard, nullptr};

// --- Mouse rectangles --------------------------------------------------------------
static MouseRect fuel_selector_mouse[] = {
    // the whole gauge
    {.kind = kMouseParent, .box = {0, 0, 0, 0}, .cursor = -1, .help_id = 0xAB2D, .flags = 0, .event = 0, .function = nullptr},
    // LEFT, the lower left
    {.kind = kMouseChild, .box = {geo::kLeftBox.x, geo::kLeftBox.y, geo::kLeftBox.width, geo::kLeftBox.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = fuel_selector_event_left, .function = nullptr},
    // BOTH, the top
    {.kind = kMouseChild, .box = {geo::kBothBox.x, geo::kBothBox.y, geo::kBothBox.width, geo::kBothBox.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = fuel_selector_event_both, .function = nullptr},
    // RIGHT, the lower right
    {.kind = kMouseChild, .box = {geo::kRightBox.x, geo::kRightBox.y, geo::kRightBox.width, geo::kRightBox.height}, .cursor = 5, .help_id = 0, .flags = kMouseLeftSingle, .event = fuel_selector_event_right, .function = nullptr},
    kMouseRowEndParent, // closes the whole gauge
    kMouseRowEnd,
};

// --- Header ------------------------------------------------------------------------
GaugeHeader fuel_selector_header = {
    .version = kVersion700,
    .name = "Fuel Selector",
    .elements = fuel_selector_elements,
    VANDOR_SHARED_ROUTINES,
    .size = 100,
    .mouse = fuel_selector_mouse,
    .callback = nullptr,
    .parameters = nullptr,
};

} // namespace vandor
